#include "platform/rtl/Collation.h"

#include <QVarLengthArray>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <memory>

namespace Collation {
namespace {

struct TCloseCollator {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

struct TState {
    QString locale = QStringLiteral("C");
    std::unique_ptr<UCollator, TCloseCollator> collator;
    bool plainAsciiByFolding = true;
};

TState& TheState() {
    static TState state;
    return state;
}

QByteArray IcuLocaleName(const QString& code) {
    if (code.isEmpty() || code == QLatin1String("C") || code == QLatin1String("POSIX"))
        return QByteArray();
    return code.toUtf8();
}

// Opens the collator of the current locale on first use. A locale ICU does
// not know falls back to the root rules, as ICU itself does.
UCollator* TheCollator() {
    TState& s = TheState();
    if (s.collator)
        return s.collator.get();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(IcuLocaleName(s.locale).constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    s.collator.reset(collator);
    int32_t rulesLength = 0;
    ucol_getRules(collator, &rulesLength);
    s.plainAsciiByFolding = rulesLength == 0;
    return collator;
}

} // namespace

void UseLocale(const QString& code) {
    TState& s = TheState();
    if (code == s.locale)
        return;
    s.locale = code;
    s.collator.reset();
}

QString CurrentLocale() {
    return TheState().locale;
}

QByteArray CaselessKey(QStringView text) {
    UCollator* collator = TheCollator();
    // Full folding may make a text longer ("ß" gives two characters).
    QVarLengthArray<UChar, 128> folded(text.size() + 16);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(folded.data(), int32_t(folded.size()), text.utf16(),
                                   int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.resize(length);
        status = U_ZERO_ERROR;
        length = u_strFoldCase(folded.data(), int32_t(folded.size()), text.utf16(),
                               int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    }
    QByteArray key(qsizetype(length) + 32, Qt::Uninitialized);
    int32_t size = ucol_getSortKey(collator, folded.data(), length,
                                   reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (size > key.size()) {
        key.resize(size);
        size = ucol_getSortKey(collator, folded.data(), length,
                               reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    // The key ends with a zero byte that no comparison needs.
    key.truncate(size > 0 ? size - 1 : 0);
    return key;
}

bool PlainAsciiEqualsByFolding() {
    TheCollator();
    return TheState().plainAsciiByFolding;
}

} // namespace Collation
