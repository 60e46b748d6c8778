#pragma once

#include "libs/jxkit/src/u_jxDefaultMain.h"

// The frame's dialogs as widgets: the usage dialog, the exception dialog and
// message boxes, shown modally without an owner.
IjxFrameDialogs& WidgetFrameDialogs();
