#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QStringView>

#include <type_traits>

// Text is held in one of two widths: UTF-16, or Latin-1 bytes (a compact
// text of ASCII characters). Code that reads it unit by unit is written once
// for both over the units these give: char16_t, or unsigned char.

inline const char16_t* UnitsOf(QStringView text) {
    return text.utf16();
}
inline const unsigned char* UnitsOf(QLatin1StringView text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Calls visit with text as the QStringView or QLatin1StringView it is. No
// UTF-8 views are made here; one would be read as its bytes.
template <typename TVisit>
decltype(auto) VisitText(QAnyStringView text, TVisit&& visit) {
    return text.visit([&visit](auto view) -> decltype(auto) {
        using TView = decltype(view);
        if constexpr (std::is_same_v<TView, QStringView> ||
                      std::is_same_v<TView, QLatin1StringView>)
            return visit(view);
        else
            return visit(QLatin1StringView(view.data(), view.size()));
    });
}

inline bool IsLatin1(QAnyStringView text) {
    return VisitText(text,
                     [](auto view) { return std::is_same_v<decltype(view), QLatin1StringView>; });
}
