/*
 * Builds and runs a message dialog in code: the static Show functions create one, fill its fields,
 * call LayoutDialog, centre the window and show it, modally or not. The constructor makes the
 * panels, labels and memo; LayoutDialog measures the texts, sizes the window and then creates the
 * buttons, so whatever affects a size or a caption must be set before it. A click goes through
 * ButtonClick, which asks an optional callback and then ends a modal dialog with the button's
 * result. The details panel folds in and out by changing the window's height together with its
 * size limits.
 */
#include "libs/jxkit/forms/w_jxDialog.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "libs/jxkit/src/u_jxVclUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextFile.h"
#include "platform/toolkit/Anchors.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Fonts.h"
#include "platform/toolkit/SizeConstraints.h"
#include "platform/toolkit/StandardIcons.h"
#include "platform/toolkit/ToolkitTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

const char* const UnitName = "w_jxDialog";
// Fixed, so that the assertion texts stay the same when this file changes.
constexpr int CustomCaptionsCheckLine = 145;
constexpr int CustomResultsCheckLine = 148;

// The sizes the dialog starts from. LayoutDialog replaces the heights of the window and of the top
// panel and only ever widens the window; the details height is what the first unfolding adds.
constexpr int DesignClientWidth = 423;
constexpr int DesignClientHeight = 420;
constexpr int DesignTopHeight = 217;
constexpr int DesignDetailsHeight = 200;
constexpr int Margin = 8;

// Name becomes the button's object name, Caption is the text handed to the translation, and Result
// is what a click passes to ButtonClick.
struct TButtonInfo {
    const char* Name;
    const char* Caption;
    TModalResult Result;
};

// Indexed by TDialogButtonEnum; a custom button takes its caption and result from the caller.
constexpr std::array<TButtonInfo, 12> ButtonTable = {{
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
    {"Custom", "", mrNone},
}};

// The standard captions in the user's language, fetched once for the whole run.
const QStringList& StandardCaptions() {
    // Filled on the first call, so the language must be set by then: a later change does not reach
    // these captions. The list keeps the order of ButtonTable, which lets ButtonCaption index it
    // by the enum value.
    static const QStringList captions = [] {
        QStringList result;
        for (const TButtonInfo& info : ButtonTable)
            result.append(ToolkitText(QString::fromUtf8(info.Caption)));
        return result;
    }();
    return captions;
}

QString LibText(const char* text) {
    return TranslateDomain(QString::fromUtf8(text), kJxKitDomain);
}

// The arrows tell what the next click does: >> while the details are folded, << while they are
// shown.
QString DetailsCaption(bool expanded) {
    return LibText(expanded ? "&Details <<" : "&Details >>");
}

// Windows' MulDiv: multiplies, then divides rounding to nearest (halves away from zero).
int MulDiv(int number, int numerator, int denominator) {
    // The 64-bit product cannot overflow for two ints. Half the denominator is added away from
    // zero because integer division truncates: 14 * 13 / 8 is 22.75, and (182 + 4) / 8 gives 23.
    // The denominator must be positive; the calls here pass 4 and 8.
    const qint64 product = qint64(number) * numerator;
    const qint64 half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The first row below the control, not its last one: y 8 and height 49 give 57, where
// QRect::bottom() would give 56.
int Bottom(const QWidget* control) {
    return control->y() + control->height();
}

// A text shown by a label: its lines, however they are broken.
QString DisplayText(const QString& text) {
    return SplitLines(text).join(QLatin1Char('\n'));
}

// What adding text to a memo's lines adds: its lines, or one empty line.
void AddText(QStringList& lines, const QString& text) {
    const QStringList split = SplitLines(text);
    if (split.isEmpty())
        lines.append(QString());
    else
        lines.append(split);
}

// A word-wrapped label keeps its width and takes the height its text needs.
void AutoSize(QLabel* label) {
    // heightForWidth may answer -1, as QWidget's own does when the height does not depend on the
    // width; qMax keeps that from becoming a negative size.
    label->resize(label->width(), qMax(0, label->heightForWidth(label->width())));
}

QLabel* NewLabel(QWidget* parent, const char* name, const QRect& bounds) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(bounds);
    // Messages are shown literally: with Qt's default format, a text containing something like <b>
    // could be taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

qsizetype CustomCount(const TDialogButtonArr& buttons) {
    return buttons.count(dbeCustom);
}

// Captions and results run parallel to the custom buttons, in the order these stand in buttons:
// {dbeOK, dbeCustom, dbeCustom} needs two of each.
void CheckCustomCounts(const TDialogButtonArr& buttons, const TStringArray& captions,
                       const TIntegerArray& results) {
    const qsizetype count = CustomCount(buttons);
    Assert(captions.size() == count,
           QStringLiteral("Every custom button needs exactly one caption"), UnitName,
           CustomCaptionsCheckLine);
    Assert(results.size() == count,
           QStringLiteral("Every custom button needs exactly one modal result"), UnitName,
           CustomResultsCheckLine);
}

// Only a top-level owner lends the dialog its font; a null owner or an embedded widget does not.
bool IsForm(const QWidget* owner) {
    return owner && owner->isWindow();
}

} // namespace

// The default check box text is put straight into the field: SetDontShowAgainText would also
// switch the check box on.
Tf_jxDialog::Tf_jxDialog(QWidget* owner)
    : QDialog(owner)
    , FDontShowAgainText(LibText("Do not show again.")) {
    setObjectName(QStringLiteral("f_jxDialog"));
    // CustomizeWindowHint turns off the default title bar buttons, so just the ones listed here
    // appear; the maximize box is left to SetMaximizeBox.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Child widgets without a font of their own inherit this one, or the owner's when a Show
    // function replaces it later. m_Details sets its own font and keeps it.
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
    // A hidden widget gets its resize event only when it is about to be shown, so AlignPanels does
    // not run here, before the panels exist.
    resize(DesignClientWidth, DesignClientHeight);
    CreateControls();
    // The program's icon, when it has one.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
    TranslateForm(this, QString());
    FormCreate();
}

// Windows disabled for a non-modal show come back also when the owner destroys the dialog.
Tf_jxDialog::~Tf_jxDialog() {
    EnableTaskWindows(FWindowList);
}

void Tf_jxDialog::FormCreate() {
    TranslateForm(this, QString());
}

// Makes the parts that every dialog has. The buttons and the check box depend on what the caller
// asks for, so they follow in LayoutDialog. Each widget is owned by its parent.
void Tf_jxDialog::CreateControls() {
    p_Top = new QWidget(this);
    p_Top->setObjectName(QStringLiteral("p_Top"));
    p_Top->setGeometry(0, 0, DesignClientWidth, DesignTopHeight);
    im_Icon = NewLabel(p_Top, "im_Icon", QRect(8, 8, 49, 49));
    l_Message = NewLabel(p_Top, "l_Message", QRect(64, 8, 329, 13));
    l_Message->setWordWrap(true);
    l_Options = NewLabel(p_Top, "l_Options", QRect(8, 96, 385, 13));
    l_Options->setWordWrap(true);

    p_Details = new QWidget(this);
    p_Details->setObjectName(QStringLiteral("p_Details"));
    p_Details->setGeometry(0, DesignTopHeight, DesignClientWidth, DesignDetailsHeight);
    // Hidden explicitly, so that showing the dialog does not show the panel as well and
    // DetailsClick finds it folded at first.
    p_Details->hide();
    m_Details = new QPlainTextEdit(p_Details);
    m_Details->setObjectName(QStringLiteral("m_Details"));
    m_Details->setGeometry(8, 0, 409, 193);
    SetAnchors(m_Details, AnchorsAll);
    m_Details->setReadOnly(true);
    m_Details->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_Details->setFont(DesignFont(QStringLiteral("Courier New"), -11, fpFixed));
    QPalette palette = m_Details->palette();
    // The read-only memo gets the button colour as its background instead of that of an input
    // field.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_Details->setPalette(palette);
}

// The text is also the switch: an empty one turns the check box off. It has to be set before
// LayoutDialog, which makes room for the box and creates it.
void Tf_jxDialog::SetDontShowAgainText(const QString& value) {
    FDontShowAgainText = value;
    FShowDontShowAgain = !value.isEmpty();
}

bool Tf_jxDialog::DontShowAgainChecked() const {
    return chk_DontAskAgain && chk_DontAskAgain->isChecked();
}

// Keeps both custom arrays as long as the number of custom buttons, cutting entries beyond it and
// adding default ones. Call it before SetCustomButtons, which replaces the arrays as they are.
void Tf_jxDialog::SetVisibleButtons(const TDialogButtonArr& buttons) {
    FVisibleButtons = buttons;
    const qsizetype count = CustomCount(buttons);
    FCustomModalResults.resize(count);
    FCustomButtonCaptions.resize(count);
}

void Tf_jxDialog::SetCustomButtons(const TStringArray& captions, const TIntegerArray& results) {
    FCustomButtonCaptions = captions;
    FCustomModalResults = results;
}

// Takes the texts that LayoutDialog needs for its default message and FillDetails for its report,
// so it must run before the layout. Without an exception there is nothing to detail and the
// Details button is dropped.
void Tf_jxDialog::FillFromException(const std::exception* e) {
    if (!e) {
        FShowDetailButton = false;
        return;
    }
    FExceptionClass = ::ExceptionClassName(*e);
    FExceptionMessage = ::ExceptionMessage(*e);
    FExceptionExtendedMessage = FExceptionMessage;
    // The platform does not tell where an exception was raised; the text keeps its form.
    FExceptionProcedure = Format(QStringLiteral("[%p]"), {FExceptionAddress});
}

// customIndex counts the custom buttons met so far: the caller starts at 0 and walks
// FVisibleButtons in order. For {dbeCustom, dbeOK, dbeCustom} the calls read captions 0 and 1, and
// dbeOK leaves the index alone. An index past the end yields an empty caption.
QString Tf_jxDialog::ButtonCaption(TDialogButtonEnum kind, qsizetype& customIndex) const {
    if (kind == dbeCustom)
        return FCustomButtonCaptions.value(customIndex++);
    return StandardCaptions().at(kind);
}

int Tf_jxDialog::TextWidth(const QString& caption) const {
    // TextShowMnemonic leaves the & of a caption out of the width; the 8 pixels are room around
    // the text.
    return fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, caption).width() + 8;
}

// Details given by the caller are shown alone; otherwise a report is put together from the user
// message, the exception and the call stack. LayoutDialog calls this once FUserMessage is final,
// so a default message shows up in the report too.
void Tf_jxDialog::FillDetails() {
    if (!FDetails.isEmpty()) {
        m_Details->setPlainText(DisplayText(FDetails));
        return;
    }
    QStringList lines;
    AddText(lines, FUserMessage);
    lines << QString() << QString() << LibText("Additional information:");
    if (!FExceptionProcedure.isEmpty())
        lines << Format(QStringLiteral("%s at %s:"), {FExceptionClass, FExceptionProcedure});
    else
        lines << Format(QStringLiteral("%s at %p:"), {FExceptionClass, FExceptionAddress});
    AddText(lines, FExceptionExtendedMessage);
    if (FCallStack.isEmpty()) {
        lines << QStringLiteral("<call stack not available>");
    } else {
        lines << QStringLiteral("<begin call stack>") << FCallStack
              << QStringLiteral("<end call stack>");
    }
    m_Details->setPlainText(lines.join(QLatin1Char('\n')));
}

// Meant to run once per dialog: it appends to FUserMessage and creates buttons, so a second call
// would add both again. The order matters: text heights give the buttons' row, captions give their
// width, both give the window size, and only then are the buttons placed.
void Tf_jxDialog::LayoutDialog() {
    SetMaximizeBox(this, FShowMaximize == smShow);
    if (FUserMessage.isEmpty())
        FUserMessage = Format(LibText("An error occurred:\r\n%s"), {FExceptionMessage});
    // Only the first line of the call stack joins the message; FillDetails lists all of it.
    if (!FCallStack.isEmpty())
        FUserMessage += QStringLiteral("\r\n\r\n") +
                        Format(LibText("Support Info (see Details for more):\r\n%s"),
                               {FCallStack.constFirst()});
    l_Message->setText(DisplayText(FUserMessage));
    AutoSize(l_Message);

    // Icon and message both start at y 8, so the taller one reaches further down. A message 13
    // high leaves the icon's bottom, 57, and y becomes 65; one 100 high ends at 108 and gives 116.
    int y =
        (l_Message->height() > im_Icon->height() ? Bottom(l_Message) : Bottom(im_Icon)) + Margin;
    // AutoSize keeps the label's width, so this comes to 64 + 329 + 8 = 401, below the 423 the
    // window already has: the buttons and the check box are what can widen it.
    int neededWidth = qMax(250, l_Message->x() + l_Message->width() + Margin);
    if (!FOptionDescription.isEmpty()) {
        l_Options->move(l_Options->x(), y);
        l_Options->setText(DisplayText(FOptionDescription));
        AutoSize(l_Options);
        y += l_Options->height() + Margin;
        neededWidth = qMax(neededWidth, l_Options->x() + l_Options->width() + Margin);
    } else {
        l_Options->hide();
    }
    if (FShowDetailButton)
        FillDetails();
    setLayoutDirection(QGuiApplication::layoutDirection());

    // Dialog units from the font's average letter.
    const QSize letters = fontMetrics().size(
        Qt::TextSingleLine, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = letters.width() / 52;
    // A horizontal dialog unit is a quarter of the average letter width, a vertical one an eighth
    // of the letter height. With letters 6 wide and 13 high the buttons are 75 by 23, with 6
    // between them.
    int buttonWidth = MulDiv(50, averageWidth, 4);
    if (FShowDetailButton)
        buttonWidth = TextWidth(DetailsCaption(false));
    qsizetype customIndex = 0;
    // All buttons get the same width, that of the widest caption. customIndex is used up by this
    // pass, so CreateButtons starts its own.
    for (TDialogButtonEnum kind : std::as_const(FVisibleButtons))
        buttonWidth = qMax(buttonWidth, TextWidth(ButtonCaption(kind, customIndex)));
    const int buttonHeight = MulDiv(14, letters.height(), 8);
    const int buttonSpacing = MulDiv(4, averageWidth, 4);

    const QIcon icon = StandardDialogIcon(FDialogType);
    im_Icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));

    const int count = int(FVisibleButtons.size());
    // Details counts as one more button together with its gap: with width 75, spacing 6 and two
    // other buttons, 81 + 156 = 237.
    int groupWidth = FShowDetailButton ? buttonWidth + buttonSpacing : 0;
    if (count > 0)
        groupWidth += count * buttonWidth + (count - 1) * buttonSpacing;
    const int buttonTop = y + Margin;

    int checkWidth = 0;
    if (FShowDontShowAgain) {
        const int textWidth = fontMetrics().horizontalAdvance(FDontShowAgainText);
        // Room for the text beside the box, however wide the style draws the box.
        QCheckBox probe(FDontShowAgainText);
        probe.setFont(font());
        checkWidth = qMax(textWidth + 24, probe.sizeHint().width());
        neededWidth = qMax(neededWidth, checkWidth + 2 * buttonSpacing + groupWidth + Margin);
    } else {
        neededWidth = qMax(neededWidth, groupWidth + 2 * buttonSpacing);
    }

    // Leaves 8 pixels above and below the buttons: for y 65 and height 23 they span 73 to 96 in a
    // panel 104 high.
    p_Top->resize(p_Top->width(), y + buttonHeight + 16);
    resize(qMax(width(), neededWidth), p_Top->height());
    // The window is still hidden, so no resize event has done this yet. p_Top needs its final
    // width before controls anchored to its right edge are placed in it.
    AlignPanels();
    const QSize outer = OuterSize(this);
    // Folded, the window can be made wider but not higher: minimum and maximum height are both the
    // present outer height. A maximum of 0 sets no limit.
    SetConstraints(this, {outer.width(), outer.height(), 0, outer.height()});
    setWindowTitle(ApplicationTitle());

    // The group ends one spacing before the right edge: with width 423, group 237 and spacing 6 it
    // starts at 180 and ends at 417.
    const int buttonLeft = width() - groupWidth - buttonSpacing;
    CreateButtons(buttonLeft, buttonTop, buttonWidth, buttonHeight, buttonSpacing);
    if (FShowDontShowAgain) {
        chk_DontAskAgain = new QCheckBox(FDontShowAgainText, p_Top);
        chk_DontAskAgain->setObjectName(QStringLiteral("chk_DontAskAgain"));
        const int height = chk_DontAskAgain->sizeHint().height();
        chk_DontAskAgain->setGeometry(Margin, buttonTop + buttonHeight - height, checkWidth,
                                      height);
    }
    if (FShowDetailButton) {
        b_Details = new QPushButton(DetailsCaption(false), p_Top);
        b_Details->setObjectName(QStringLiteral("b_Details"));
        b_Details->setGeometry(buttonLeft + count * (buttonWidth + buttonSpacing), buttonTop,
                               buttonWidth, buttonHeight);
        SetAnchors(b_Details, TAnchors(TAnchorKind::akTop) | TAnchorKind::akRight);
        connect(b_Details, &QPushButton::clicked, this, [this] { DetailsClick(); });
    }
}

void Tf_jxDialog::CreateButtons(int buttonLeft, int buttonTop, int buttonWidth, int buttonHeight,
                                int buttonSpacing) {
    // OK beats Yes for the default, Retry is the default when neither is there;
    // the first of Cancel or Abort beats No, which beats OK, for Escape.
    TDialogButtonEnum defaultKind = dbeRetry;
    // The starting values are the fallbacks. For {dbeYes, dbeNo, dbeCancel} the default goes from
    // Retry to Yes, and the cancel kind from OK over No to Cancel. When no visible button is of
    // the final cancel kind, as with {dbeYes} alone, FCancelButton is not set here.
    TDialogButtonEnum cancelKind = dbeOK;
    for (TDialogButtonEnum kind : std::as_const(FVisibleButtons)) {
        if (kind == dbeYes && defaultKind == dbeRetry)
            defaultKind = dbeYes;
        else if (kind == dbeOK && (defaultKind == dbeYes || defaultKind == dbeRetry))
            defaultKind = dbeOK;
        else if (kind == dbeNo && cancelKind == dbeOK)
            cancelKind = dbeNo;
        else if ((kind == dbeCancel || kind == dbeAbort) &&
                 (cancelKind == dbeNo || cancelKind == dbeOK))
            cancelKind = kind;
    }

    QPushButton* focus = nullptr;
    qsizetype customIndex = 0;
    for (qsizetype i = 0; i < FVisibleButtons.size(); ++i) {
        const TDialogButtonEnum kind = FVisibleButtons.at(i);
        const bool custom = kind == dbeCustom;
        const QString name = custom ? QStringLiteral("Custom%1").arg(customIndex)
                                    : QString::fromUtf8(ButtonTable.at(kind).Name);
        // Result and name are read before ButtonCaption advances customIndex; after it they would
        // belong to the next custom button.
        const TModalResult result =
            custom ? FCustomModalResults.value(customIndex) : ButtonTable.at(kind).Result;
        auto* button = new QPushButton(ButtonCaption(kind, customIndex), p_Top);
        button->setObjectName(name);
        if (kind == defaultKind) {
            button->setDefault(true);
            focus = button;
        }
        if (kind == cancelKind)
            FCancelButton = button;
        button->setGeometry(buttonLeft, buttonTop, buttonWidth, buttonHeight);
        SetAnchors(button, TAnchors(TAnchorKind::akTop) | TAnchorKind::akRight);
        connect(button, &QPushButton::clicked, this, [this, result] { ButtonClick(result); });
        buttonLeft += buttonWidth + buttonSpacing;
        // FFocusButton is a position in FVisibleButtons; one that matches no button leaves the
        // focus with the default button, if there is one.
        if (i == FFocusButton)
            focus = button;
    }
    if (focus)
        focus->setFocus();
}

void Tf_jxDialog::AlignPanels() {
    p_Top->setGeometry(0, 0, width(), p_Top->height());
    // The details panel follows the window only while it is unfolded. Folded, it keeps its last
    // height, which ShowDetails adds to the window again.
    if (FDetailsAligned)
        p_Details->setGeometry(0, p_Top->height(), width(), qMax(0, height() - p_Top->height()));
}

void Tf_jxDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    AlignPanels();
}

void Tf_jxDialog::DetailsClick() {
    const bool expanded = !p_Details->isHidden();
    if (expanded)
        HideDetails();
    else
        ShowDetails();
    b_Details->setText(DetailsCaption(!expanded));
}

void Tf_jxDialog::ShowDetails() {
    if (FShowMaximize == smSmart)
        SetMaximizeBox(this, true);
    // The folded window's maximum height must go first, or the resize below would be held to it.
    // The new minimum comes after the resize.
    TSizeConstraints constraints = Constraints(this);
    constraints.MaxHeight = 0;
    SetConstraints(this, constraints);
    resize(width(), p_Top->height() + p_Details->height());
    // At least 100 pixels of details stay visible.
    constraints.MinHeight = p_Top->height() + 100 + FrameExtent(this).height();
    SetConstraints(this, constraints);
    FDetailsAligned = true;
    p_Details->show();
    AlignPanels();
}

void Tf_jxDialog::HideDetails() {
    if (FShowMaximize == smSmart) {
        SetMaximizeBox(this, false);
        if (isMaximized())
            showNormal();
    }
    // Cleared before the window shrinks. Were the panel still aligned, folding a window of 304
    // over a top panel of 104 would squeeze it from 200 to 0, and the next unfolding would add
    // nothing.
    FDetailsAligned = false;
    p_Details->hide();
    TSizeConstraints constraints = Constraints(this);
    // The limits are outer sizes while resize takes the size inside the frame, hence the frame's
    // extent. The minimum has to drop before the resize, or the window could not fold.
    constraints.MinHeight = p_Top->height() + FrameExtent(this).height();
    // The expanded height, taken before shrinking: the window may be dragged up to it.
    constraints.MaxHeight = OuterSize(this).height();
    SetConstraints(this, constraints);
    resize(width(), p_Top->height());
}

void Tf_jxDialog::ButtonClick(TModalResult result) {
    // Stays caNone unless the callback chooses otherwise. A modal dialog then ends with the
    // result, while a non-modal one stays open.
    TCloseAction action = caNone;
    if (FOnButtonClick)
        FOnButtonClick(this, result, action);
    switch (action) {
    case caHide:
        Hide();
        break;
    case caFree:
        // This runs inside the clicked signal of a child button, so the deletion waits for the
        // event loop. The other windows are enabled now instead of waiting for the destructor.
        EnableTaskWindows(FWindowList);
        deleteLater();
        return;
    case caMinimize:
        showMinimized();
        break;
    case caNone:
        break;
    }
    // A button with mrNone, such as Help, leaves a modal dialog open.
    if (result != mrNone && isModal())
        done(result);
}

void Tf_jxDialog::Hide() {
    // Enabled before this window disappears, so that another window of the program is ready to
    // become active.
    EnableTaskWindows(FWindowList);
    hide();
}

void Tf_jxDialog::keyPressEvent(QKeyEvent* event) {
    // Escape presses the cancel button; without one it does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Escape with reject(). Clicking the button instead takes the same
        // way as the mouse, callback included.
        if (FCancelButton)
            FCancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close box: a modal dialog ends with mrCancel; a non-modal one is hidden
// and gives the other windows back.
void Tf_jxDialog::reject() {
    // Callers can get mrCancel even when they asked for no Cancel button. The callback is not
    // consulted here.
    if (isModal())
        done(mrCancel);
    else
        Hide();
}

TModalResult Tf_jxDialog::ShowMessage(TMsgDlgType dialogType, const QString& userMessage,
                                      const TDialogButtonArr& buttons,
                                      const TStringArray& customButtonCaptions,
                                      const TIntegerArray& customModalResults, QWidget* owner,
                                      const QString& optionDescription, int focusButton,
                                      const QString& caption) {
    CheckCustomCounts(buttons, customButtonCaptions, customModalResults);
    Tf_jxDialog dialog(owner);
    dialog.FShowDetailButton = false;
    dialog.SetVisibleButtons(buttons);
    dialog.SetCustomButtons(customButtonCaptions, customModalResults);
    dialog.FUserMessage = userMessage;
    dialog.FOptionDescription = optionDescription;
    dialog.FDialogType = dialogType;
    dialog.FFocusButton = focusButton;
    dialog.LayoutDialog();
    // After LayoutDialog, which sets the application's title.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    TForm_CenterOn(&dialog, owner);
    return ShowModal(&dialog);
}

TModalResult Tf_jxDialog::ShowMessage(TMsgDlgType dialogType, const QString& userMessage,
                                      const TDialogButtonArr& buttons, QWidget* owner,
                                      const QString& optionDescription, int focusButton) {
    Tf_jxDialog dialog(owner);
    // Set before LayoutDialog, since all widths and heights are measured with this font.
    if (IsForm(owner))
        dialog.setFont(owner->font());
    dialog.FShowDetailButton = false;
    dialog.SetVisibleButtons(buttons);
    dialog.FUserMessage = userMessage;
    dialog.FOptionDescription = optionDescription;
    dialog.FDialogType = dialogType;
    dialog.FFocusButton = focusButton;
    dialog.LayoutDialog();
    TForm_CenterOn(&dialog, owner);
    return ShowModal(&dialog);
}

Tf_jxDialog* Tf_jxDialog::ShowNonModalMessage(TMsgDlgType dialogType, const QString& userMessage,
                                              const TDialogButtonArr& buttons,
                                              const TStringArray& customButtonCaptions,
                                              const TIntegerArray& customModalResults,
                                              TOnButtonClick onButtonClick,
                                              const QString& optionDescription, QWidget* owner) {
    CheckCustomCounts(buttons, customButtonCaptions, customModalResults);
    // Until release() at the end, an exception thrown during the layout frees the dialog.
    auto dialog = std::make_unique<Tf_jxDialog>(owner);
    dialog->FShowDetailButton = false;
    dialog->SetVisibleButtons(buttons);
    dialog->SetCustomButtons(customButtonCaptions, customModalResults);
    dialog->FUserMessage = userMessage;
    dialog->FOptionDescription = optionDescription;
    dialog->FDialogType = dialogType;
    dialog->LayoutDialog();
    TForm_CenterOn(dialog.get(), owner);
    dialog->FOnButtonClick = std::move(onButtonClick);
    // The call returns at once, but the program's other windows stay disabled until Hide, a caFree
    // answer or the destructor enables them again.
    dialog->FWindowList = DisableTaskWindows(dialog.get());
    ShowNonModal(dialog.get());
    // Owned by owner, or alive until its callback frees it.
    return dialog.release();
}

TModalResult Tf_jxDialog::ShowException(const std::exception* e, const QString& userMessage,
                                        const TDialogButtonArr& buttons,
                                        const QString& optionDescription, QWidget* owner) {
    Tf_jxDialog dialog(owner);
    if (IsForm(owner))
        dialog.setFont(owner->font());
    dialog.FillFromException(e);
    dialog.SetVisibleButtons(buttons);
    dialog.FUserMessage = userMessage;
    dialog.FOptionDescription = optionDescription;
    dialog.LayoutDialog();
    TForm_CenterOn(&dialog, owner);
    return ShowModal(&dialog);
}

TModalResult Tf_jxDialog::ShowException(const std::exception* e, const TDialogButtonArr& buttons,
                                        const QString& optionDescription, QWidget* owner) {
    // The empty message makes LayoutDialog build one from the exception's own text.
    return ShowException(e, QString(), buttons, optionDescription, owner);
}

TModalResult Tf_jxDialog::ShowException(const std::exception* e, QWidget* owner) {
    return ShowException(e, QString(), {dbeOK}, QString(), owner);
}

TModalResult Tf_jxDialog::ShowError(const QString& userMessage, const QString& details,
                                    const TDialogButtonArr& buttons,
                                    const QString& optionDescription, QWidget* owner) {
    Tf_jxDialog dialog(owner);
    dialog.FUserMessage = userMessage;
    // FillDetails prefers this text, so the memo shows it in place of an exception report.
    dialog.FDetails = details;
    dialog.FShowDetailButton = true;
    dialog.SetVisibleButtons(buttons);
    dialog.FOptionDescription = optionDescription;
    dialog.LayoutDialog();
    TForm_CenterOn(&dialog, owner);
    return ShowModal(&dialog);
}
