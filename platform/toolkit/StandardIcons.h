#pragma once

#include "platform/toolkit/DialogTypes.h"

#include <QIcon>

// The style's standard icon of a dialog type: exclamation, error, information
// or question; mtCustom has none (a null icon).
QIcon StandardDialogIcon(TMsgDlgType dialogType);
