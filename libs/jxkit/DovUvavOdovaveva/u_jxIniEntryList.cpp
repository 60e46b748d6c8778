#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

TIniEntryAbstract::TIniEntryAbstract(const QString& line)
    : FLine(line) {}

TIniEntryAbstract::~TIniEntryAbstract() = default;

void TIniEntryList::Sort(std::shared_ptr<IQSDataHandler> dataHandler) {
    QuickSort(0, Count() - 1, std::move(dataHandler));
}
