#pragma once

#include <QByteArray>

// Whether a display server answers, asked in a way that cannot end the
// process: Qt's X11 plugin aborts when it cannot connect, so a run asks here
// first.

// An X server accepts a connection at display (as DISPLAY names it; empty
// means none). libxcb reports a failure instead of ending the process.
bool CanConnectToX11(const QByteArray& display);

// A Wayland compositor listens at display (as WAYLAND_DISPLAY names it: an
// absolute path, or a name inside runtimeDir, the XDG_RUNTIME_DIR).
bool CanConnectToWayland(const QByteArray& display, const QByteArray& runtimeDir);

// The two questions for the displays the environment names.
bool X11DisplayAnswers();
bool WaylandDisplayAnswers();
