#pragma once

#include <QByteArray>

// The Qt platform plugins a run starts with, chosen before the application
// object exists: Qt ends the process when none of them can be initialised,
// and its X11 plugin does so when it cannot connect.

// The plugin list for "-platform": "offscreen" alone for a run that shows no
// window; otherwise the plugins whose display answers, then "offscreen" so
// that Qt always finds one. Without QT_QPA_PLATFORM these are "xcb" and then
// "wayland"; with it, its entries, each of "xcb" and "wayland..." kept only
// when its display answers, "offscreen" and "minimal" dropped (they show no
// window) and the others kept as they are.
QByteArray QtPlatformsForRun(bool showsWindows);

// The running application's platform shows windows on a display (it is not
// "offscreen" or "minimal").
bool PlatformShowsWindows();
