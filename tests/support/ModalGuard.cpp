#include "tests/support/ModalGuard.h"

#include "platform/toolkit/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

std::chrono::milliseconds Patience{5000};
// How often the guard looks for a modal dialog left open.
constexpr std::chrono::milliseconds LookEvery{50};

// The class, title and texts of a dialog, enough to tell which one it was.
std::string Describe(const QWidget& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle(),
             texts.join(QStringLiteral(" | ")))
        .toStdString();
}

// Watches for a modal widget that stays the active one for longer than the
// patience. Its timer fires inside every event loop, the dialog's own too.
class TOpenModalWatch final : public QObject {
public:
    explicit TOpenModalWatch(QObject* parent)
        : QObject(parent) {
        auto* timer = new QTimer(this);
        timer->setInterval(LookEvery);
        connect(timer, &QTimer::timeout, this, [this] { Look(); });
        timer->start();
    }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != FSeen) {
            FSeen = modal;
            FSince.start();
            return;
        }
        if (!modal || FSince.elapsed() < Patience.count())
            return;
        ADD_FAILURE() << "A modal dialog opened past ShowModal was left open for "
                      << Patience.count() << " ms and is closed now: " << Describe(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        FSeen = nullptr;
    }

    QPointer<QWidget> FSeen;
    QElapsedTimer FSince;
};

} // namespace

void InstallModalGuard() {
    SetUnansweredModalHandler([](QDialog& dialog) {
        ADD_FAILURE() << "A modal dialog opened with no answer queued (AnswerNextModal): "
                      << Describe(dialog);
    });
    new TOpenModalWatch(qApp);
}

void SetModalGuardPatience(std::chrono::milliseconds patience) {
    Patience = patience;
}

std::chrono::milliseconds ModalGuardPatience() {
    return Patience;
}
