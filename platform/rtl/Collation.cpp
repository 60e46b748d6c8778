#include "platform/rtl/Collation.h"

#include <QVarLengthArray>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace Collation {
namespace {

struct TCloseCollator {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

struct TState {
    QString locale = QStringLiteral("C");
    std::unique_ptr<UCollator, TCloseCollator> collator;
    // The collator once it is ready; ICU lets threads share it for keys.
    std::atomic<UCollator*> ready = nullptr;
    std::mutex opening;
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

// Opens the collator of s's locale. A locale ICU does not know falls back to
// the root rules, as ICU itself does.
UCollator* OpenCollator(TState& s) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(IcuLocaleName(s.locale).constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    int32_t rulesLength = 0;
    ucol_getRules(collator, &rulesLength);
    s.plainAsciiByFolding = rulesLength == 0;
    return collator;
}

// The collator of the current locale, opened on first use.
UCollator* TheCollator() {
    TState& s = TheState();
    if (UCollator* ready = s.ready.load(std::memory_order_acquire))
        return ready;
    const std::lock_guard lock(s.opening);
    if (!s.collator)
        s.collator.reset(OpenCollator(s));
    s.ready.store(s.collator.get(), std::memory_order_release);
    return s.collator.get();
}

} // namespace

void UseLocale(const QString& code) {
    TState& s = TheState();
    if (code == s.locale)
        return;
    const std::lock_guard lock(s.opening);
    s.locale = code;
    s.ready.store(nullptr, std::memory_order_release);
    s.collator.reset();
}

QString CurrentLocale() {
    return TheState().locale;
}

QByteArray CaselessKey(QUtf8StringView text) {
    return CaselessKey(QStringView(text.toString()));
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
