#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

namespace {

// A string that shares no characters with text kept elsewhere: one made by
// QString::fromRawData has no capacity of its own, so it is copied.
QString OwnedCopy(const QString& text) {
    if (text.capacity() == 0 && !text.isEmpty())
        return QString(text.constData(), text.size());
    return text;
}

} // namespace

TIniEntryAbstract::TIniEntryAbstract(const QString& line)
    : FLine(line) {}

TIniEntryAbstract::~TIniEntryAbstract() = default;

QString TIniEntryAbstract::Line() const {
    return OwnedCopy(FLine);
}

QString TIniEntryAbstract::Comment() const {
    return OwnedCopy(FComment);
}

QStringView TIniEntryAbstract::NameView(QString& storage) const {
    storage = NameOnly();
    return storage;
}

void TIniEntryList::Sort(std::shared_ptr<IQSDataHandler> dataHandler) {
    QuickSort(0, Count() - 1, std::move(dataHandler));
}
