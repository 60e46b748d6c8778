#pragma once

#include <QString>

// The application's title: the caption of message boxes and dialogs. Until
// it is set it is the application's name (the executable's name without folder).
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
