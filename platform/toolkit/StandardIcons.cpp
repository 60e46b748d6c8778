/*
 * Maps a dialog type to a standard pixmap and asks the application's current style for it, so the
 * QApplication must exist.
 */
#include "platform/toolkit/StandardIcons.h"

#include <QApplication>
#include <QStyle>

QIcon StandardDialogIcon(TMsgDlgType dialogType) {
    QStyle::StandardPixmap pixmap{};
    switch (dialogType) {
    case mtWarning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case mtError:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case mtInformation:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case mtConfirmation:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case mtCustom:
        // Returns before the style is asked, because the zero value of pixmap names a real pixmap.
        return {};
    }
    return QApplication::style()->standardIcon(pixmap);
}
