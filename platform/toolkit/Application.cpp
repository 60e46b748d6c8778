/*
 * Holds the title in one function-local optional, so a title set to an empty string stays empty
 * while an unset one falls back to QCoreApplication's name on each call.
 */
#include "platform/toolkit/Application.h"

#include <QCoreApplication>

#include <optional>

namespace {

std::optional<QString>& Title() {
    static std::optional<QString> title;
    return title;
}

} // namespace

QString ApplicationTitle() {
    return Title().value_or(QCoreApplication::applicationName());
}

void SetApplicationTitle(const QString& title) {
    Title() = title;
}
