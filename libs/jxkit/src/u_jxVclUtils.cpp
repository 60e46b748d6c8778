#include "libs/jxkit/src/u_jxVclUtils.h"

#include "libs/jxkit/src/u_jxVersionInfo.h"
#include "platform/toolkit/Screens.h"
#include "platform/toolkit/SizeConstraints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace {

QPoint CenterOf(const QWidget* control) {
    if (!control) {
        // The primary screen need not start at (0, 0) of the desktop.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {screen.x() + screen.width() / 2, screen.y() + screen.height() / 2};
    }
    if (!control->isWindow())
        return control->mapToGlobal(QPoint(control->width() / 2, control->height() / 2));
    const QRect frame = control->frameGeometry();
    return {frame.x() + frame.width() / 2, frame.y() + frame.height() / 2};
}

} // namespace

void TForm_CenterOn(QWidget* form, QPoint point) {
    // A window moved from code is placed where it was moved to, on every screen.
    const QSize outer = OuterSize(form);
    form->move(point.x() - outer.width() / 2, point.y() - outer.height() / 2);
    MakeFullyVisible(form, NearestScreen(point));
}

void TForm_CenterOn(QWidget* form, const QWidget* control) {
    TForm_CenterOn(form, CenterOf(control));
}

// The client size becomes the minimum outer size, so the window can shrink
// by its caption and borders once it has them.
void TForm_SetMinConstraints(QWidget* form) {
    KeepMinimumOuterSize(form, form->size());
}

void TForm_AppendVersion(QWidget* form, const QString& caption) {
    const QString base = caption.isEmpty() ? form->windowTitle() : caption;
    const std::shared_ptr<IFileVersionInfo> info = std::make_shared<TApplicationInfo>();
    form->setWindowTitle(base + QStringLiteral(" - [") + info->GetFileVersion() + QLatin1Char(' ') +
                         info->GetProductVersion() + QLatin1Char(']'));
}
