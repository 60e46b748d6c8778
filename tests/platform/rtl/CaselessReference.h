#pragma once

#include <QString>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <memory>

// Equality of two texts ignoring case by the rules of an ICU locale, worked
// out the long way for each pair: both texts folded in full, then compared by
// ucol_strcoll at the strength that tells accents apart but not case, with
// canonical equivalence. What the collation keys must agree with.
class TCaselessReference {
public:
    explicit TCaselessReference(const char* locale = "") {
        UErrorCode status = U_ZERO_ERROR;
        FCollator.reset(ucol_open(locale, &status));
        ucol_setAttribute(FCollator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(FCollator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    }

    bool Equal(const QString& a, const QString& b) const {
        if (a == b)
            return true;
        const std::u16string foldedA = Folded(a);
        const std::u16string foldedB = Folded(b);
        return ucol_strcoll(FCollator.get(), foldedA.data(), int32_t(foldedA.size()),
                            foldedB.data(), int32_t(foldedB.size())) == UCOL_EQUAL;
    }

private:
    struct TClose {
        void operator()(UCollator* collator) const { ucol_close(collator); }
    };

    static std::u16string Folded(const QString& text) {
        std::u16string folded(std::size_t(text.size()) * 3 + 4, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strFoldCase(folded.data(), int32_t(folded.size()), QStringView(text).utf16(),
                          int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
        folded.resize(std::size_t(length));
        return folded;
    }

    std::unique_ptr<UCollator, TClose> FCollator;
};
