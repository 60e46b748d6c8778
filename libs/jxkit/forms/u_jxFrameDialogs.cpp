/*
 * Carries the frame's four kinds of message to the user: usage and exceptions go to the kit's own
 * dialogs, information and problems to Qt message boxes. The implementing object holds no data, so
 * one instance serves the whole process.
 */
#include "libs/jxkit/forms/u_jxFrameDialogs.h"

#include "libs/jxkit/forms/w_jxDialog.h"
#include "libs/jxkit/forms/w_jxUsage.h"
#include "platform/toolkit/ModalDialogs.h"

#include <QMessageBox>

namespace {

class TWidgetFrameDialogs final : public IjxFrameDialogs {
public:
    void ShowUsage(const QString& caption, const QString& error, const QString& calledAs,
                   const QString& usage, const QString& parameters, const QString& options,
                   const QString& examples) override {
        Tf_jxUsage::Execute(nullptr, caption, error, calledAs, usage, parameters, options,
                            examples);
    }
    void ShowException(const std::exception& e) override { Tf_jxDialog::ShowException(&e); }
    void ShowInformation(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
        ShowModal(&box);
    }
    void ShowProblem(const QString& title, const QString& message) override {
        QMessageBox::warning(nullptr, title, message);
    }
};

} // namespace

IjxFrameDialogs& WidgetFrameDialogs() {
    // Built on the first call and kept until the process exits, so callers may hold on to the
    // reference.
    static TWidgetFrameDialogs dialogs;
    return dialogs;
}
