/*
 * Turns the displays that answer and the user's QT_QPA_PLATFORM into the semicolon-separated list
 * for Qt's "-platform" option, and later tells from the plugin Qt settled on whether windows can
 * show.
 */
#include "platform/toolkit/QtPlatform.h"

#include "platform/os/DisplayProbe.h"

#include <QGuiApplication>
#include <QList>

namespace {

const QByteArray Offscreen("offscreen");

bool ShowsNoWindow(const QByteArray& plugin) {
    return plugin == Offscreen || plugin == "minimal";
}

// An entry of QT_QPA_PLATFORM ("name" or "name:arguments") kept for a window run.
bool KeepRequested(const QByteArray& entry) {
    // Only the part before the first colon decides, so "wayland-egl:x" is judged as "wayland-egl";
    // the caller keeps the entry with its arguments.
    const QByteArray plugin = entry.split(':').constFirst();
    if (plugin == "xcb")
        return X11DisplayAnswers();
    if (plugin.startsWith("wayland"))
        return WaylandDisplayAnswers();
    return !ShowsNoWindow(plugin);
}

QList<QByteArray> PluginsForWindows() {
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM").trimmed();
    QList<QByteArray> plugins;
    if (requested.isEmpty()) {
        if (X11DisplayAnswers())
            plugins.append("xcb");
        if (WaylandDisplayAnswers())
            plugins.append("wayland");
        return plugins;
    }
    for (const QByteArray& entry : requested.split(';'))
        if (!entry.isEmpty() && KeepRequested(entry))
            plugins.append(entry);
    return plugins;
}

} // namespace

QByteArray QtPlatformsForRun(bool showsWindows) {
    QList<QByteArray> plugins;
    if (showsWindows)
        plugins = PluginsForWindows();
    // Last in the list, so Qt tries it last: "xcb;minimal" with an answering X11 display gives
    // "xcb;offscreen".
    plugins.append(Offscreen);
    return plugins.join(';');
}

bool PlatformShowsWindows() {
    return !ShowsNoWindow(QGuiApplication::platformName().toUtf8());
}
