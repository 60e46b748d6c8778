#pragma once

#include "platform/toolkit/DialogTypes.h"
#include "platform/toolkit/ModalDialogs.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

enum TDialogButtonEnum {
    dbeYes,
    dbeNo,
    dbeOK,
    dbeCancel,
    dbeAbort,
    dbeRetry,
    dbeIgnore,
    dbeAll,
    dbeNoToAll,
    dbeYesToAll,
    dbeHelp,
    dbeCustom
};

using TDialogButtonArr = QList<TDialogButtonEnum>;
using TIntegerArray = QList<qint32>;
using TStringArray = QStringList;

enum TShowMaximizeOption { smSmart, smShow, smHide };

class Tf_jxDialog;
// Called for every button of a non-modal dialog with the button's modal
// result; action starts as caNone and tells what to do with the dialog.
using TOnButtonClick =
    std::function<void(Tf_jxDialog* sender, TModalResult button, TCloseAction& action)>;

// The library's message box: a message with an icon, optional option
// descriptions, a row of standard or custom buttons, an optional "Do not show
// again." check box and, for errors, a collapsible details panel. It sizes
// itself to its texts.
class Tf_jxDialog final : public QDialog {
    Q_OBJECT

public:
    explicit Tf_jxDialog(QWidget* owner = nullptr);
    ~Tf_jxDialog() override;

    // Each creates, fills, lays out, centres and shows a dialog, and (all but
    // ShowNonModalMessage) returns the modal result of the button that ended
    // it. The custom variants raise an assertion failure, before anything is
    // shown, when captions or results do not match the dbeCustom buttons.
    static TModalResult
    ShowMessage(TMsgDlgType dialogType, const QString& userMessage, const TDialogButtonArr& buttons,
                const TStringArray& customButtonCaptions, const TIntegerArray& customModalResults,
                QWidget* owner = nullptr, const QString& optionDescription = QString(),
                int focusButton = 0, const QString& caption = QString());
    static TModalResult ShowMessage(TMsgDlgType dialogType, const QString& userMessage,
                                    const TDialogButtonArr& buttons, QWidget* owner = nullptr,
                                    const QString& optionDescription = QString(),
                                    int focusButton = 0);
    // Disables the application's other windows and returns the shown dialog;
    // it lives until onButtonClick hides, frees or minimizes it, or its owner dies.
    static Tf_jxDialog*
    ShowNonModalMessage(TMsgDlgType dialogType, const QString& userMessage,
                        const TDialogButtonArr& buttons, const TStringArray& customButtonCaptions,
                        const TIntegerArray& customModalResults, TOnButtonClick onButtonClick,
                        const QString& optionDescription = QString(), QWidget* owner = nullptr);
    // Without exception (nullptr) there is no details button.
    static TModalResult ShowException(const std::exception* e, const QString& userMessage,
                                      const TDialogButtonArr& buttons,
                                      const QString& optionDescription, QWidget* owner);
    static TModalResult ShowException(const std::exception* e, const TDialogButtonArr& buttons,
                                      const QString& optionDescription, QWidget* owner);
    // One OK button; what the application frame shows for a failure.
    static TModalResult ShowException(const std::exception* e, QWidget* owner = nullptr);
    static TModalResult ShowError(const QString& userMessage, const QString& details,
                                  const TDialogButtonArr& buttons,
                                  const QString& optionDescription = QString(),
                                  QWidget* owner = nullptr);

    void SetVisibleButtons(const TDialogButtonArr& buttons);
    // Fills the controls from the fields and sizes the dialog to them; once.
    void LayoutDialog();
    // Enables the windows the non-modal show disabled, then hides the dialog.
    void Hide();

    const QString& ExceptionClass() const { return FExceptionClass; }
    void SetExceptionClass(const QString& value) { FExceptionClass = value; }
    const QString& ExceptionMessage() const { return FExceptionMessage; }
    void SetExceptionMessage(const QString& value) { FExceptionMessage = value; }
    const QString& ExceptionExtendedMessage() const { return FExceptionExtendedMessage; }
    void SetExceptionExtendedMessage(const QString& value) { FExceptionExtendedMessage = value; }
    const QString& ExceptionProcedure() const { return FExceptionProcedure; }
    void SetExceptionProcedure(const QString& value) { FExceptionProcedure = value; }
    const QString& UserMessage() const { return FUserMessage; }
    void SetUserMessage(const QString& value) { FUserMessage = value; }
    const QString& OptionDescription() const { return FOptionDescription; }
    void SetOptionDescription(const QString& value) { FOptionDescription = value; }
    const QString& Details() const { return FDetails; }
    void SetDetails(const QString& value) { FDetails = value; }
    TMsgDlgType DialogType() const { return FDialogType; }
    void SetDialogType(TMsgDlgType value) { FDialogType = value; }
    bool ShowDetailButton() const { return FShowDetailButton; }
    void SetShowDetailButton(bool value) { FShowDetailButton = value; }
    bool ShowDontShowAgain() const { return FShowDontShowAgain; }
    void SetShowDontShowAgain(bool value) { FShowDontShowAgain = value; }
    TShowMaximizeOption ShowMaximize() const { return FShowMaximize; }
    void SetShowMaximize(TShowMaximizeOption value) { FShowMaximize = value; }
    const QStringList& CallStack() const { return FCallStack; }
    void SetCallStack(const QStringList& lines) { FCallStack = lines; }
    const QString& DontShowAgainText() const { return FDontShowAgainText; }
    // A non-empty text also switches the check box on.
    void SetDontShowAgainText(const QString& value);
    const TDialogButtonArr& VisibleButtons() const { return FVisibleButtons; }
    const TIntegerArray& CustomModalResults() const { return FCustomModalResults; }
    const TStringArray& CustomButtonCaptions() const { return FCustomButtonCaptions; }
    // The state of the "Do not show again." check box; false without one.
    bool DontShowAgainChecked() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void CreateControls();
    void FillFromException(const std::exception* e);
    void SetCustomButtons(const TStringArray& captions, const TIntegerArray& results);
    void AlignPanels();
    QString ButtonCaption(TDialogButtonEnum kind, qsizetype& customIndex) const;
    int TextWidth(const QString& caption) const;
    void FillDetails();
    void CreateButtons(int buttonLeft, int buttonTop, int buttonWidth, int buttonHeight,
                       int buttonSpacing);
    void DetailsClick();
    void ShowDetails();
    void HideDetails();
    void ButtonClick(TModalResult result);

    TWindowList FWindowList;
    TOnButtonClick FOnButtonClick;
    QString FExceptionClass;
    QString FExceptionMessage;
    QString FExceptionExtendedMessage;
    const void* FExceptionAddress = nullptr;
    QString FOptionDescription;
    QString FExceptionProcedure;
    TDialogButtonArr FVisibleButtons;
    QString FUserMessage;
    QString FDetails;
    qint32 FFocusButton = 0;
    TMsgDlgType FDialogType = mtError;
    bool FShowDetailButton = true;
    QString FDontShowAgainText;
    bool FShowDontShowAgain = false;
    QPointer<QPushButton> b_Details;
    QPointer<QCheckBox> chk_DontAskAgain;
    QStringList FCallStack;
    TShowMaximizeOption FShowMaximize = smSmart;
    TIntegerArray FCustomModalResults;
    TStringArray FCustomButtonCaptions;

    QWidget* p_Top = nullptr;
    QLabel* im_Icon = nullptr;
    QLabel* l_Message = nullptr;
    QLabel* l_Options = nullptr;
    QWidget* p_Details = nullptr;
    QPlainTextEdit* m_Details = nullptr;
    QPointer<QPushButton> FCancelButton;
    bool FDetailsAligned = false;
};
