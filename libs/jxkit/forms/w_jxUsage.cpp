/*
 * Builds a modal help window from widgets placed at fixed design coordinates and fills it with
 * texts the caller has already prepared. The constructor creates an error block, a tabbed middle
 * and a button row, stacks them in a vertical layout and translates the captions. Execute is the
 * way in: it builds the window on the stack, positions it, has SetContent put in the texts and
 * hide what is empty, then runs it until the user closes it. Children are anchored inside panels
 * that already have their design size, so panels are sized before anything is put on them.
 */
#include "libs/jxkit/forms/w_jxUsage.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "libs/jxkit/src/u_jxVclUtils.h"
#include "platform/rtl/TextFile.h"
#include "platform/toolkit/Anchors.h"
#include "platform/toolkit/Fonts.h"
#include "platform/toolkit/ModalDialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using enum TAnchorKind;

// The heights belong together: 89 for the error block and 41 for the button row leave 389 - 130 =
// 259 for the page control.
constexpr int DesignClientWidth = 641;
constexpr int DesignClientHeight = 389;
constexpr int DesignErrorHeight = 89;
constexpr int DesignBottomHeight = 41;
// A tab page of the designed page control (641 x 259 with its tabs and border).
constexpr QSize DesignPageSize(633, 231);

const TAnchors LeftTopRight = akLeft | akTop | akRight;

QFont CodeFont() {
    return DesignFont(QStringLiteral("Courier New"), -12, fpFixed);
}

QWidget* NewPanel(QWidget* parent, const char* name, QSize designSize) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromUtf8(name));
    // Children are anchored to the designed size.
    panel->resize(designSize);
    return panel;
}

QLabel* NewLabel(QWidget* parent, const char* name, QPoint place, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromUtf8(name));
    // Messages can contain angle brackets or ampersands; as plain text they appear literally
    // instead of being taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->move(place);
    return label;
}

QLineEdit* NewCodeEdit(QWidget* parent, const char* name, const QRect& bounds) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(bounds);
    edit->setReadOnly(true);
    edit->setFont(CodeFont());
    SetAnchors(edit, LeftTopRight);
    return edit;
}

// Read-only, fixed pitch, a vertical scroll bar, long lines not wrapped.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name, const QRect& bounds, TAnchors anchors) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromUtf8(name));
    memo->setGeometry(bounds);
    memo->setReadOnly(true);
    memo->setFont(CodeFont());
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetAnchors(memo, anchors);
    return memo;
}

// A line longer than its edit shows its beginning: the program and the first
// arguments, not wherever the text happens to end.
void ShowFromTheStart(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    // setText leaves the cursor at the end of the text, so moving it has to come second.
    edit->setCursorPosition(0);
}

// Rejoins the lines with a line feed between them and none after the last, the form in which the
// label and the memos get multi-line text.
QString AsLines(const QString& text) {
    return SplitLines(text).join(QLatin1Char('\n'));
}

} // namespace

Tf_jxUsage::Tf_jxUsage(QWidget* owner)
    : QDialog(owner) {
    setObjectName(QStringLiteral("f_jxUsage"));
    // CustomizeWindowHint switches off the default title bar hints, so each wanted element has to
    // be listed, the close box included.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(DesignFont(QStringLiteral("Tahoma"), -11));
    resize(DesignClientWidth, DesignClientHeight);
    CreateErrorPanel();
    CreatePages();
    CreateBottomPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window's limits are its own, not the layout's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(p_Error);
    // Only the pages have a stretch factor. The other two rows have fixed heights, so the pages
    // take up the height gained when the window grows or the error block is hidden.
    layout->addWidget(pc_Main, 1);
    layout->addWidget(p_Bottom);

    // Needs the finished controls, so it follows the three Create methods. The caller's texts
    // arrive later through SetContent and are not part of this pass.
    TranslateForm(this, kJxKitDomain);
    // These labels are in no layout and keep their old size when their text changes, so they are
    // fitted once the translated captions are in place. The error label is left out: it has a set
    // width and wraps.
    l_CalledAs->adjustSize();
    l_Parameters->adjustSize();
    l_Options->adjustSize();
    pc_Main->setCurrentWidget(ts_Usage);
}

void Tf_jxUsage::CreateErrorPanel() {
    p_Error = NewPanel(this, "p_Error", QSize(DesignClientWidth, DesignErrorHeight));
    p_Error->setFixedHeight(DesignErrorHeight);
    l_ErrorMessage = NewLabel(p_Error, "l_ErrorMessage", QPoint(8, 8), "");
    l_ErrorMessage->resize(625, 25);
    l_ErrorMessage->setWordWrap(true);
    l_ErrorMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l_ErrorMessage->setFont(DesignFont(QStringLiteral("Tahoma"), -11));
    QPalette palette = l_ErrorMessage->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    l_ErrorMessage->setPalette(palette);
    // The panel's height is fixed, so in practice only the width follows the window, keeping the
    // right margin of 641 - 8 - 625 = 8.
    SetAnchors(l_ErrorMessage, AnchorsAll);
    l_CalledAs = NewLabel(p_Error, "l_CalledAs", QPoint(8, 40), "Called as");
    ed_CalledAs = NewCodeEdit(p_Error, "ed_CalledAs", QRect(8, 56, 625, 23));
}

void Tf_jxUsage::CreatePages() {
    pc_Main = new QTabWidget(this);
    pc_Main->setObjectName(QStringLiteral("pc_Main"));

    // The page gets its design size before its children because the tab widget resizes it later;
    // the anchors must be measured against 633 x 231, not against a default size.
    ts_Usage = NewPanel(pc_Main, "ts_Usage", DesignPageSize);
    ed_Usage = NewCodeEdit(ts_Usage, "ed_Usage", QRect(0, 0, 631, 23));
    l_Parameters = NewLabel(ts_Usage, "l_Parameters", QPoint(0, 32), "Parameters");
    m_Parameters = NewMemo(ts_Usage, "m_Parameters", QRect(0, 48, 631, 65), LeftTopRight);
    l_Options = NewLabel(ts_Usage, "l_Options", QPoint(0, 120), "Options");
    // The one control on this page anchored at the bottom too: extra height goes to the options,
    // while the parameters memo stays 65 high.
    m_Options = NewMemo(ts_Usage, "m_Options", QRect(0, 136, 631, 89), AnchorsAll);
    pc_Main->addTab(ts_Usage, QStringLiteral("Usage"));

    ts_Examples = NewPanel(pc_Main, "ts_Examples", DesignPageSize);
    m_Examples = NewMemo(ts_Examples, "m_Examples", QRect(0, 0, 631, 225), AnchorsAll);
    pc_Main->addTab(ts_Examples, QStringLiteral("Examples"));
}

void Tf_jxUsage::CreateBottomPanel() {
    p_Bottom = NewPanel(this, "p_Bottom", QSize(DesignClientWidth, DesignBottomHeight));
    p_Bottom->setFixedHeight(DesignBottomHeight);
    b_Close = new QPushButton(QStringLiteral("Close"), p_Bottom);
    b_Close->setObjectName(QStringLiteral("b_Close"));
    b_Close->setGeometry(560, 8, 75, 25);
    // Not a default button: Enter does not close the window.
    b_Close->setAutoDefault(false);
    SetAnchors(b_Close, akTop | akRight);
    // close() takes the same path as the title bar's close box, so both end the dialog alike.
    connect(b_Close, &QPushButton::clicked, this, &QWidget::close);
}

void Tf_jxUsage::Execute(QWidget* owner, const QString& caption, const QString& error,
                         const QString& calledAs, const QString& usage, const QString& parameters,
                         const QString& options, const QString& examples) {
    Tf_jxUsage form(owner);
    // Position and limits are set while the window still has its design size and all its blocks;
    // SetContent may hide some of them afterwards.
    TForm_CenterOn(&form, owner);
    TForm_SetMinConstraints(&form);
    form.SetContent(caption, error, calledAs, usage, parameters, options, examples);
    ShowModal(&form);
}

// Meant for one call per window, since a block hidden here is not shown again. Without an error
// calledAs is ignored, as its edit sits in the hidden block.
void Tf_jxUsage::SetContent(const QString& caption, const QString& error, const QString& calledAs,
                            const QString& usage, const QString& parameters, const QString& options,
                            const QString& examples) {
    setWindowTitle(caption);
    if (!error.isEmpty()) {
        l_ErrorMessage->setText(AsLines(error));
        ShowFromTheStart(ed_CalledAs, calledAs);
    } else {
        p_Error->hide();
    }
    ShowFromTheStart(ed_Usage, usage);
    m_Parameters->setPlainText(AsLines(parameters));
    m_Options->setPlainText(AsLines(options));
    // Hiding the tab keeps the page and its memo alive and owned by the tab widget.
    if (!examples.isEmpty())
        m_Examples->setPlainText(AsLines(examples));
    else
        pc_Main->setTabVisible(pc_Main->indexOf(ts_Examples), false);
}

// Escape does not close the window: only Close and the close box do.
void Tf_jxUsage::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handler would reject the dialog on Escape, so this key must not reach it; the
    // others still do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
