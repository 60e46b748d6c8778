/*
 * Shows a source file, its template, the formatted preview and the changes between source and
 * preview, and saves the preview. FRun holds the texts and settings: the handlers pass the user's
 * choices to it, and it reports back through RunChanged, which marks the views that are out of
 * date. ShowPendingLines fills them once the window is visible, and ShowChangesWhenVisible makes
 * the diff when its tab is seen. A file watcher and a short timer lead to ReloadChangedFiles when
 * a file changes on disk. HandleEvent wraps handlers so that their exceptions reach
 * RunEventHandler.
 */
#include "src/w_DovUvavOdovaveva.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/src/u_jxDialogUtils.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "libs/jxkit/src/u_jxVclUtils.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/Anchors.h"
#include "platform/toolkit/FailureBox.h"
#include "platform/toolkit/LineView.h"
#include "platform/toolkit/RadioGroups.h"
#include "src/u_UnifiedDiff.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The client area that the numbers in PlaceControls are made for: b_Filename ends at 568 + 25 =
// 593 and pc_Output at 304 + 289 = 593, which leaves a margin of 8 on the right.
constexpr int DesignClientWidth = 601;
constexpr int DesignClientHeight = 569;

constexpr TAnchors LeftTop = AnchorsDefault;
constexpr TAnchors LeftTopRight =
    TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop | TAnchorKind::akRight;
constexpr TAnchors TopRight = TAnchors(TAnchorKind::akTop) | TAnchorKind::akRight;
constexpr TAnchors LeftTopBottom =
    TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop | TAnchorKind::akBottom;
constexpr TAnchors RightBottom = TAnchors(TAnchorKind::akRight) | TAnchorKind::akBottom;
constexpr TAnchors LeftBottom = TAnchors(TAnchorKind::akLeft) | TAnchorKind::akBottom;

// Both tables are indexed by sort mode, from ismUnsorted to ismTemplate, so their order has to
// follow that enumeration. The captions are what the user reads; the names become part of the
// object names.
const char* const ModeCaptions[3] = {"Unsorted", "Alphabetically", "By Template"};
const char* const ModeNames[3] = {"Unsorted", "Alpha", "ByTemplate"};

// The parent owns the control and deletes it, so the fields that hold these pointers need no
// cleaning up.
template <typename TControl>
TControl* Create(QWidget* parent, const char* name) {
    auto* control = new TControl(parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

void Place(QWidget* control, int left, int top, int width, int height, TAnchors anchors) {
    control->setGeometry(left, top, width, height);
    SetAnchors(control, anchors);
}

// Widens a label to its text, keeping its place.
void FitLabel(QLabel* label) {
    label->resize(qMax(label->width(), label->sizeHint().width()), label->height());
    SetAnchors(label, LeftTop);
}

// Widens a button to its text towards the left, keeping its right edge at rightEdge.
void FitButtonLeftwards(QPushButton* button, int rightEdge) {
    // The text's own width plus a margin: the style's size hint has a minimum
    // width of its own that would widen every button.
    QString text = button->text();
    // An ampersand marks the shortcut letter and is not drawn, so it must not count towards the
    // width.
    text.remove(QLatin1Char('&'));
    const int width = qMax(button->width(), button->fontMetrics().horizontalAdvance(text) + 12);
    // With rightEdge 595, a design width of 75 and a text 80 wide, the width becomes 92 and the
    // left edge 503; a text of up to 63 keeps the 75.
    button->setGeometry(rightEdge - width, button->y(), width, button->height());
    SetAnchors(button, RightBottom);
}

TLineView* CreateTextView(QWidget* page, const char* name) {
    return Create<TLineView>(page, name);
}

// How long a source changed on disk stays quiet before it is read again.
constexpr int ReloadDelayMs = 100;

QList<QAbstractButton*> ButtonsOf(QRadioButton* const (&buttons)[3]) {
    return {buttons[0], buttons[1], buttons[2]};
}

IjxFileFilterBuilder::TRef IniFilter() {
    return CreateFileFilterBuilder(true, QString())->AddIni();
}

// Settings keys.
const char* const GeometryKey = "geometry";
// QSettings turns the part before the slash into a section of the INI file. Changing one of these
// strings makes the window forget what users have stored under it.
const char* const SourceFolderKey = "folders/source";
const char* const TemplateFolderKey = "folders/template";
const char* const RecentFilesKey = "recentFiles";
constexpr qsizetype MaxRecentFiles = 10;

// Source and preview longer than this together are not compared: the diff of
// two texts that share few lines takes time and memory with their length.
constexpr qsizetype MaxDiffLines = 250000;

QString HintText() {
    return Translate(QStringLiteral("Press F5 or choose a sort order to see the formatted file"));
}

QString LineBreakName(TLineBreak lineBreak) {
    return lineBreak == TLineBreak::Lf ? Translate(QStringLiteral("LF"))
                                       : Translate(QStringLiteral("CR LF"));
}

// Lines joined by LF, each ending in one: the diff compares lines, not breaks.
QByteArray DiffText(const QString& joined) {
    // An empty text has to stay without lines, as a bare LF would count as one blank line.
    // Otherwise "a\nb" becomes two lines that both end in LF, so the diff carries no remark about
    // a missing one at the end.
    return joined.isEmpty() ? QByteArray() : joined.toUtf8() + '\n';
}

// The unified diff of the source and its preview as lines to show, with a first
// line about the line breaks when Save As writes others than the source has.
// Empty when nothing changes.
QString ChangesText(const TFormattingRun& run) {
    // Both heads of the diff carry the source's name without its folder, as the preview has no
    // file of its own.
    const QByteArray name = QFileInfo(run.LoadedSourceFile()).fileName().toUtf8();
    QString text = QString::fromUtf8(
        UnifiedDiff(DiffText(run.SourceText()), DiffText(run.PreviewText()), name, name));
    if (run.OutputLineBreak() != run.SourceLineBreak())
        text.prepend(
            Format(Translate(QStringLiteral("Line breaks change from %s to %s")),
                   {LineBreakName(run.SourceLineBreak()), LineBreakName(run.OutputLineBreak())}) +
            u'\n');
    // Back to lines joined by LF with none after the last. When the line breaks are the sole
    // difference the diff is empty, and what remains is the note as a single line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Added lines green, removed ones red, the places of the changes and the note
// on line breaks blue; see-through, so that light and dark palettes keep their text readable.
QBrush ChangeBackground(qsizetype index, const QString& line) {
    // The names of the files head the diff, after the note if there is one.
    const bool head = index <= 2 && (line.startsWith(QLatin1String("--- ")) ||
                                     line.startsWith(QLatin1String("+++ ")));
    if (head)
        return Qt::NoBrush;
    if (line.startsWith(u'+'))
        return QColor(46, 160, 67, 80);
    if (line.startsWith(u'-'))
        return QColor(248, 81, 73, 80);
    if (line.startsWith(u' ') || line.startsWith(u'\\'))
        return Qt::NoBrush;
    // What is left begins with neither a sign, a blank nor a backslash: the "@@" lines and the
    // note on line breaks.
    return QColor(56, 139, 253, 56);
}

} // namespace

// The first local file among the dropped URLs; web addresses before it are passed over and further
// files ignored. An empty result tells the drag and drop handlers that there is nothing here for
// them, which also covers a null data.
QString DroppedFileName(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

Tf_DovUvavOdovaveva::Tf_DovUvavOdovaveva(QWidget* owner)
    : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("f_DovUvavOdovaveva"));
    CreateControls();
    PlaceControls();
    // Connected after CreateControls has checked the default buttons and filled the line break
    // box, so that building the window sets off no handler.
    ConnectEvents();
    SetTabOrder();
    // The order matters from here: FitCaptions measures the translated texts, so it follows the
    // translation, and the minimum size is set once the controls have their final widths.
    TranslateForm(this);
    FitCaptions();
    TForm_SetMinConstraints(this);
    TForm_AppendVersion(this, QString());
    // Kept with the version already in it. UpdateTitle builds each title from this text, so file
    // names do not pile up in the caption.
    FCaption = windowTitle();
    pc_Input->setCurrentWidget(ts_Original);
    TForm_CenterOn(this, static_cast<const QWidget*>(nullptr));
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { FileChangedOnDisk(path); });
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FolderChanged(); });
    FReloadTimer = new QTimer(this);
    FReloadTimer->setSingleShot(true);
    FReloadTimer->setInterval(ReloadDelayMs);
    connect(FReloadTimer, &QTimer::timeout, this, [this] { ReloadChangedFiles(); });
    m_Changes->SetLineBackground(ChangeBackground);
    // A change of mode on a large file is a sort the user waits for.
    TFormatSettings settings;
    settings.SortWorkers = TDovUvavOdovaveva::SortWorkersAvailable();
    FRun.SetSettings(settings);
    // The run does not report to the window yet, so the first state of the button and the hints is
    // set by hand.
    EnableSaveAs();
    // Last, because RunChanged uses the watcher and the controls made above.
    FRun.SetOnChange([this](TRunField field) { RunChanged(field); });
}

Tf_DovUvavOdovaveva::~Tf_DovUvavOdovaveva() {
    // The callback points at this window. Taking it away first means that nothing FRun does while
    // the members are destroyed can reach a window that is half gone.
    FRun.SetOnChange(nullptr);
}

void Tf_DovUvavOdovaveva::CreateControls() {
    setWindowTitle(QStringLiteral("DOV Uvav Odovaveva"));
    // Set on the window so that the controls inherit it. Its size is in pixels, as the positions
    // in PlaceControls are, and so does not grow with the resolution of the screen.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setAcceptDrops(true);

    l_Filename = Create<QLabel>(this, "l_Filename");
    l_Filename->setText(QStringLiteral("Filename"));
    ed_Filename = Create<QLineEdit>(this, "ed_Filename");
    b_Filename = Create<QPushButton>(this, "b_Filename");
    b_Filename->setText(QStringLiteral("..."));
    CreateSortGroup(gb_SortSections, rb_Sections, "gb_SortSections", "Sort Sections", 8,
                    "Sections");
    CreateSortGroup(gb_SortItems, rb_Items, "gb_SortItems", "Sort Items", 208, "Items");
    l_Template = Create<QLabel>(this, "l_Template");
    l_Template->setText(QStringLiteral("Template File"));
    ed_Template = Create<QLineEdit>(this, "ed_Template");
    b_Template = Create<QPushButton>(this, "b_Template");
    b_Template->setText(QStringLiteral("..."));
    pc_Input = Create<QTabWidget>(this, "pc_Input");
    m_Original = CreatePage(pc_Input, ts_Original, "ts_Original", "Original", "m_Original");
    m_Template = CreatePage(pc_Input, ts_Template, "ts_Template", "Template", "m_Template");
    pc_Output = Create<QTabWidget>(this, "pc_Output");
    m_Preview = CreatePage(pc_Output, ts_Preview, "ts_Preview", "Preview", "m_Preview");
    m_Changes = CreatePage(pc_Output, ts_Changes, "ts_Changes", "Changes", "m_Changes");
    CreateRecentFiles();
    CreateLineBreakChoice();
    b_SaveAs = Create<QPushButton>(this, "b_SaveAs");
    b_SaveAs->setText(QStringLiteral("Save As ..."));
    b_Close = Create<QPushButton>(this, "b_Close");
    b_Close->setText(QStringLiteral("Close"));
}

void Tf_DovUvavOdovaveva::CreateSortGroup(QGroupBox*& group, QRadioButton* (&buttons)[3],
                                          const char* name, const char* caption, int left,
                                          const char* kind) {
    group = Create<QGroupBox>(this, name);
    group->setTitle(QLatin1String(caption));
    group->setGeometry(left, 48, 185, 105);
    for (int mode = ismUnsorted; mode <= ismTemplate; ++mode) {
        // Gives names such as rb_SectionsAlpha or rb_ItemsByTemplate.
        const QByteArray buttonName = QByteArray("rb_") + kind + ModeNames[mode];
        buttons[mode] = Create<QRadioButton>(group, buttonName.constData());
        buttons[mode]->setText(QLatin1String(ModeCaptions[mode]));
        // The buttons stand at 24, 48 and 72 within the group's height of 105.
        buttons[mode]->setGeometry(8, 24 + 24 * mode, 169, 17);
    }
    // Checked while being built: no click event, so no formatting yet.
    buttons[ismAlpha]->setChecked(true);
    TabFocusOnCheckedButton(ButtonsOf(buttons));
}

// Fills two fields with one call: the page goes out through the reference, the view inside it is
// returned. The layout without margins keeps the view as large as its page.
TLineView* Tf_DovUvavOdovaveva::CreatePage(QTabWidget* pages, QWidget*& page, const char* pageName,
                                           const char* caption, const char* viewName) {
    page = Create<QWidget>(pages, pageName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    TLineView* view = CreateTextView(page, viewName);
    layout->addWidget(view);
    pages->addTab(page, QLatin1String(caption));
    return view;
}

// A button inside the file name field, shown once there are recent files,
// and Alt+Down there open the menu of the files loaded last.
void Tf_DovUvavOdovaveva::CreateRecentFiles() {
    pm_RecentFiles = new QMenu(this);
    pm_RecentFiles->setObjectName(QStringLiteral("pm_RecentFiles"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("document-open-recent"),
                                        style()->standardIcon(QStyle::SP_ArrowDown));
    FRecentFilesAction = ed_Filename->addAction(icon, QLineEdit::TrailingPosition);
    FRecentFilesAction->setObjectName(QStringLiteral("a_RecentFiles"));
    // Hidden until FillRecentFilesMenu finds something to list.
    FRecentFilesAction->setVisible(false);
    connect(FRecentFilesAction, &QAction::triggered, this, [this] { ShowRecentFiles(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), ed_Filename);
    // Acts while the field itself has the focus. The default context covers the whole window and
    // would also take Alt+Down from the line break box, which opens its list with it.
    shortcut->setContext(Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { ShowRecentFiles(); });
}

// The index of the box is cast straight to TLineBreakMode in ChangeLineBreaks and set from such a
// value in SetSettings and SetLineBreaks, so an entry inserted or moved here changes the meaning
// of a choice.
void Tf_DovUvavOdovaveva::CreateLineBreakChoice() {
    l_LineBreaks = Create<QLabel>(this, "l_LineBreaks");
    l_LineBreaks->setText(QStringLiteral("Line breaks"));
    cb_LineBreaks = Create<QComboBox>(this, "cb_LineBreaks");
    // In the order of TLineBreakMode.
    cb_LineBreaks->addItems(
        {QStringLiteral("CR LF"), QStringLiteral("LF"), QStringLiteral("As in the source")});
    l_LineBreaks->setBuddy(cb_LineBreaks);
}

void Tf_DovUvavOdovaveva::PlaceControls() {
    // Comes before the controls are placed, because their positions and anchors are meant for a
    // window of this size.
    resize(DesignClientWidth, DesignClientHeight);
    Place(l_Filename, 8, 8, 42, 13, LeftTop);
    Place(ed_Filename, 8, 24, 553, 21, LeftTopRight);
    Place(b_Filename, 568, 22, 25, 25, TopRight);
    Place(l_Template, 8, 160, 63, 13, LeftTop);
    Place(ed_Template, 8, 176, 553, 21, LeftTopRight);
    Place(b_Template, 568, 174, 25, 25, TopRight);
    Place(pc_Input, 8, 208, 289, 313, LeftTopBottom);
    Place(pc_Output, 304, 208, 289, 313, LeftTopBottom);
    Place(l_LineBreaks, 8, 541, 60, 13, LeftBottom);
    Place(cb_LineBreaks, 72, 537, 120, 23, LeftBottom);
    Place(b_SaveAs, 438, 536, 75, 25, RightBottom);
    Place(b_Close, 520, 536, 75, 25, RightBottom);
}

// Translated captions and fonts other than the design font may need more room
// than the design gives; the design sizes stay where the text fits.
void Tf_DovUvavOdovaveva::FitCaptions() {
    FitLabel(l_Filename);
    FitLabel(l_Template);
    FitLabel(l_LineBreaks);
    // FitLabel leaves a label anchored to the top; this one belongs to the bottom edge.
    SetAnchors(l_LineBreaks, LeftBottom);
    // The box follows its label: 8 + 60 gives a right() of 67, and 5 more the design position 72.
    // A label widened to 90 moves it to 102.
    cb_LineBreaks->setGeometry(l_LineBreaks->geometry().right() + 5, cb_LineBreaks->y(),
                               qMax(cb_LineBreaks->width(), cb_LineBreaks->sizeHint().width()),
                               cb_LineBreaks->height());
    SetAnchors(cb_LineBreaks, LeftBottom);
    // QRect's right() is left + width - 1, so 1 is added to get the edge: 520 + 75 = 595.
    FitButtonLeftwards(b_Close, b_Close->geometry().right() + 1);
    // Close has to be fitted first, as Save As ends 7 to the left of it. In the design both terms
    // give 513; if Close widens to 95 its left edge is 500 and Save As ends at 493.
    FitButtonLeftwards(b_SaveAs, qMin(b_SaveAs->geometry().right() + 1, b_Close->x() - 7));
}

// Qt's event loop is not made for exceptions that leave a slot, so handlers that may throw run
// inside RunEventHandler. The handler is captured by reference, which relies on it being run
// before this call returns.
template <typename THandler>
void Tf_DovUvavOdovaveva::HandleEvent(THandler&& handler) {
    RunEventHandler(this, [&handler] {
        try {
            handler();
        } catch (EAssertionInFile& e) {
            // e is caught by reference and rethrown with a bare throw, so the same object goes on
            // with the place added to its message.
            e.SetMessage(MessageWithPlace(e));
            throw;
        }
    });
}

void Tf_DovUvavOdovaveva::ConnectEvents() {
    connect(b_Filename, &QPushButton::clicked, this,
            [this] { HandleEvent([this] { b_FilenameClick(); }); });
    connect(b_Template, &QPushButton::clicked, this,
            [this] { HandleEvent([this] { b_TemplateClick(); }); });
    connect(b_SaveAs, &QPushButton::clicked, this,
            [this] { HandleEvent([this] { b_SaveAsClick(); }); });
    connect(b_Close, &QPushButton::clicked, this, [this] { b_CloseClick(); });
    // std::cref makes buttons refer to the member arrays themselves. The lambdas below keep that
    // reference, so it must not be to a copy that ends with the loop.
    for (QRadioButton* const(&buttons)[3] : {std::cref(rb_Sections), std::cref(rb_Items)}) {
        for (QRadioButton* button : buttons) {
            connect(button, &QRadioButton::toggled, this, [this, button, &buttons](bool checked) {
                TabFocusOnCheckedButton(ButtonsOf(buttons));
                // One choice toggles two buttons, the one left and the one taken; the second alone
                // starts the formatting.
                if (checked)
                    HandleEvent([this, button] { SettingsChanged(button); });
            });
        }
    }
    connect(ed_Filename, &QLineEdit::returnPressed, this,
            [this] { HandleEvent([this] { ReloadSource(); }); });
    connect(ed_Template, &QLineEdit::returnPressed, this,
            [this] { HandleEvent([this] { UseTypedTemplate(); }); });
    connect(cb_LineBreaks, &QComboBox::currentIndexChanged, this,
            [this](int index) { ChangeLineBreaks(index); });
    connect(pc_Output, &QTabWidget::currentChanged, this,
            [this] { HandleEvent([this] { ShowChangesWhenVisible(); }); });
    // Line edits accept drops themselves, so a file dropped on one would not get to the window's
    // dropEvent. eventFilter catches it first.
    ed_Filename->installEventFilter(this);
    ed_Template->installEventFilter(this);
    ConnectShortcuts();
}

void Tf_DovUvavOdovaveva::ConnectShortcuts() {
    const auto onKey = [this](QKeySequence keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    // A button's own click: a disabled one does nothing.
    onKey(QKeySequence(Qt::Key_Escape), [this] { b_Close->click(); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { b_Close->click(); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { b_Close->click(); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { b_Filename->click(); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { b_SaveAs->click(); });
    // No button stands for this key, so it needs its own HandleEvent; the button shortcuts above
    // get theirs from the click handler where it has one.
    onKey(QKeySequence(Qt::Key_F5), [this] { HandleEvent([this] { ReloadSource(); }); });
}

void Tf_DovUvavOdovaveva::SetTabOrder() {
    const QList<QWidget*> order = {ed_Filename,    b_Filename,  rb_Sections[0], rb_Sections[1],
                                   rb_Sections[2], rb_Items[0], rb_Items[1],    rb_Items[2],
                                   b_SaveAs,       b_Close,     ed_Template,    b_Template,
                                   pc_Input,       pc_Output,   cb_LineBreaks};
    // setTabOrder places the second widget right after the first, so the pairs have to be linked
    // from the front of the list to the back.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void Tf_DovUvavOdovaveva::SetSrcFile(const QString& value) {
    ed_Filename->setText(value);
    // Set before the run loads, since SourceLoaded and WatchFiles read it, and the guard calls
    // them even when loading throws.
    FSourceFromFile = true;
    // Watched also when it fails: once mended on disk, it is read again.
    const auto loaded = qScopeGuard([this] { SourceLoaded(); });
    FRun.SetSrcFile(value);
}

// For lines that do not come from a file, such as standard input. The name is for show: with
// FSourceFromFile false the source is not watched, not listed among the recent files, and not
// proposed by Save As.
void Tf_DovUvavOdovaveva::SetSource(const QString& name, TTextLines lines) {
    ed_Filename->setText(name);
    FSourceFromFile = false;
    FRun.SetSource(name, std::move(lines));
    SourceLoaded();
}

void Tf_DovUvavOdovaveva::SetLineBreaks(TLineBreakMode value) {
    // The choice passes a change on to the run as well; set here for one it shows already.
    FRun.SetLineBreaks(value);
    cb_LineBreaks->setCurrentIndex(value);
}

void Tf_DovUvavOdovaveva::SetTemplate(const QString& value) {
    ed_Template->setText(value);
    FRun.SetTemplate(value);
}

void Tf_DovUvavOdovaveva::SetSortSections(int idx) {
    TakeTemplateName();
    FRun.SetSortSections(idx);
}

void Tf_DovUvavOdovaveva::SetSortItems(int idx) {
    TakeTemplateName();
    FRun.SetSortItems(idx);
}

bool Tf_DovUvavOdovaveva::Execute(const QString& value) {
    TakeTemplateName();
    return FRun.Execute(value);
}

void Tf_DovUvavOdovaveva::SetSettings(const TFormatSettings& settings) {
    ed_Template->setText(settings.TemplateFile);
    FRun.SetSettings(settings);
    // A different index sets off ChangeLineBreaks, which hands the run the same value again and
    // marks the changes as out of date. With an equal index no signal comes, and the run already
    // has the settings from the line above.
    cb_LineBreaks->setCurrentIndex(settings.LineBreaks);
}

bool Tf_DovUvavOdovaveva::LoadSourceAndPreview(const QString& fileName) {
    // Before the settings are worked out, so that a template name typed but not yet used is part
    // of FRun.Settings(). SetSettings then writes the resulting name back into the field.
    TakeTemplateName();
    // Reading the same file again keeps what the user chose for it.
    if (FSettingsOfFile && QFileInfo(fileName).absoluteFilePath() !=
                               QFileInfo(FRun.SourceLinesFile()).absoluteFilePath())
        SetSettings(FSettingsOfFile(FRun.Settings(), fileName));
    FSourceFromFile = true;
    const auto loaded = qScopeGuard([this] { SourceLoaded(); });
    return FRun.LoadSourceAndPreview(fileName);
}

bool Tf_DovUvavOdovaveva::ComputePreview() {
    TakeTemplateName();
    return FRun.ComputePreview();
}

// A name typed into the template field counts from the next computation on, without Enter being
// pressed. The methods that sort or format at the user's wish call this first; ReloadChangedFiles
// leaves it out on purpose, as a change on disk must not put a half-typed name to use.
void Tf_DovUvavOdovaveva::TakeTemplateName() {
    FRun.SetTemplate(ed_Template->text());
}

void Tf_DovUvavOdovaveva::b_FilenameClick() {
    QString name = ed_Filename->text();
    if (name.isEmpty())
        name = StartFolder(SourceFolderKey);
    // name goes in as the place to start from and comes back as the choice. Cancelling leaves the
    // field, the run and the remembered folder as they were.
    if (!ExecuteOpenDialog(this, Translate(QStringLiteral("Select file to format")),
                           IniFilter()->Value(), name))
        return;
    RememberFolder(SourceFolderKey, name);
    // The field changes before loading, so after a failure it still names the chosen file and F5
    // tries that one again.
    ed_Filename->setText(name);
    FRun.SetSrcFileName(name);
    LoadSourceAndPreview(name);
}

void Tf_DovUvavOdovaveva::b_TemplateClick() {
    QString name = ed_Template->text();
    // Without a template yet, where the source is.
    if (name.isEmpty() && !ed_Filename->text().isEmpty())
        name = QFileInfo(ed_Filename->text()).absolutePath() + QLatin1Char('/');
    // The last resort, after the current template and the folder of the source: for a source
    // /data/in/a.ini the dialog starts at /data/in/.
    if (name.isEmpty())
        name = StartFolder(TemplateFolderKey);
    if (!ExecuteOpenDialog(this, Translate(QStringLiteral("Select template file")),
                           IniFilter()->Value(), name))
        return;
    RememberFolder(TemplateFolderKey, name);
    ed_Template->setText(name);
    ComputePreview();
}

// Proposes the source file the preview was made of (not a name typed since;
// nothing for standard input), and writes the preview as it is when the dialog
// is confirmed: the source may have changed on disk meanwhile, and a reload
// that failed leaves nothing to save.
void Tf_DovUvavOdovaveva::b_SaveAsClick() {
    QString name = FSourceFromFile ? FRun.LoadedSourceFile() : QString();
    if (!ExecuteSaveDialog(this, Translate(QStringLiteral("Save File As")), IniFilter()->Value(),
                           name))
        return;
    // Events go on while the dialog is open, so ReloadChangedFiles may have run and left no
    // preview. The button was enabled when it was clicked, but that says nothing about now.
    if (!FRun.HasPreviewLines())
        throw EInOutError(Format(
            Translate(QStringLiteral("Nothing written to \"%s\": the source changed or could "
                                     "not be formatted, and there is no formatted file to save "
                                     "any more")),
            {QFileInfo(name).absoluteFilePath()}));
    FRun.SavePreviewTo(name);
}

void Tf_DovUvavOdovaveva::b_CloseClick() {
    close();
}

// Finds the group and the mode from the place of the button in the two arrays. The run then
// reports the new mode to RunChanged, where CheckModeButton checks a button that is checked
// already.
void Tf_DovUvavOdovaveva::SettingsChanged(QRadioButton* button) {
    TakeTemplateName();
    for (int mode = ismUnsorted; mode <= ismTemplate; ++mode) {
        if (button == rb_Sections[mode])
            FRun.SetSortSections(mode);
        else if (button == rb_Items[mode])
            FRun.SetSortItems(mode);
    }
}

// Shares the width between the two tab widgets, with the left margin repeated between them and at
// the right. At a width of 601 and a margin of 8 both get (601 - 24) / 2 = 288, and the output
// starts at 288 + 16 = 304; an odd pixel is left over at the right. Tops and heights are kept as
// they are.
void Tf_DovUvavOdovaveva::FormResize() {
    const int margin = pc_Input->x();
    const int w = (width() - 3 * margin) / 2;
    pc_Input->resize(w, pc_Input->height());
    pc_Output->setGeometry(w + 2 * margin, pc_Output->y(), w, pc_Output->height());
}

void Tf_DovUvavOdovaveva::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

// Catches up on what was held back while the window was hidden: views not filled, files not
// watched. Qt already counts the widget as visible during this event, which WatchFiles and
// ShowChangesWhenVisible depend on. A later show event restores no geometry again and fills just
// what has changed since.
void Tf_DovUvavOdovaveva::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RestoreSettings();
    ShowPendingLines();
    WatchFiles();
}

void Tf_DovUvavOdovaveva::closeEvent(QCloseEvent* event) {
    SaveSettings();
    QWidget::closeEvent(event);
}

// Qt sends the move and drop events to a widget that accepted the enter event, so refusing here
// ends the matter for drags without a local file.
void Tf_DovUvavOdovaveva::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFileName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Tf_DovUvavOdovaveva::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFileName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Tf_DovUvavOdovaveva::dropEvent(QDropEvent* event) {
    const QString fileName = DroppedFileName(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    LoadDroppedSource(fileName);
}

// Files dropped on the two name fields; any other drop keeps the fields' own handling.
bool Tf_DovUvavOdovaveva::eventFilter(QObject* watched, QEvent* event) {
    const bool isField = watched == ed_Filename || watched == ed_Template;
    const QEvent::Type type = event->type();
    if (!isField || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QWidget::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent, so the cast fits the three types let
    // through above.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString fileName = DroppedFileName(drop->mimeData());
    if (fileName.isEmpty())
        return QWidget::eventFilter(watched, event);
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        if (watched == ed_Template)
            SetDroppedTemplate(fileName);
        else
            LoadDroppedSource(fileName);
    }
    // The event ends here; passed on, the line edit would insert the dropped address as text at
    // the cursor.
    return true;
}

// Takes the same steps as choosing a file in the dialog. Drops arrive as events and not through
// ConnectEvents, so the wrapping in HandleEvent is done here.
void Tf_DovUvavOdovaveva::LoadDroppedSource(const QString& fileName) {
    HandleEvent([this, &fileName] {
        RememberFolder(SourceFolderKey, fileName);
        ed_Filename->setText(fileName);
        FRun.SetSrcFileName(fileName);
        LoadSourceAndPreview(fileName);
    });
}

void Tf_DovUvavOdovaveva::SetDroppedTemplate(const QString& fileName) {
    HandleEvent([this, &fileName] {
        ed_Template->setText(fileName);
        ComputePreview();
    });
}

// Reads the name in the field, which may be a newly typed one, not the file loaded last. Enter, F5
// and the recent files menu end up here; with an empty field nothing happens.
void Tf_DovUvavOdovaveva::ReloadSource() {
    const QString name = ed_Filename->text();
    if (name.isEmpty())
        return;
    FRun.SetSrcFileName(name);
    LoadSourceAndPreview(name);
}

void Tf_DovUvavOdovaveva::UseTypedTemplate() {
    ComputePreview();
}

void Tf_DovUvavOdovaveva::LoadRecentFile(const QString& fileName) {
    HandleEvent([this, &fileName] {
        ed_Filename->setText(fileName);
        ReloadSource();
    });
}

void Tf_DovUvavOdovaveva::WatchFiles() {
    if (!isVisible())
        return;
    // The list of watched paths is built anew from what the run uses now. The checks for empty
    // lists, here and below, are there because QFileSystemWatcher prints a warning when given one.
    if (!FWatcher->files().isEmpty())
        FWatcher->removePaths(FWatcher->files());
    if (!FWatcher->directories().isEmpty())
        FWatcher->removePaths(FWatcher->directories());
    QStringList files;
    QStringList folders;
    for (const QString& file :
         {FSourceFromFile ? FRun.SourceLinesFile() : QString(), FRun.TemplateFileName()}) {
        if (file.isEmpty())
            continue;
        // The folder tells when a file that was replaced or removed is there again.
        const QFileInfo info(file);
        if (info.dir().exists())
            folders.append(info.absolutePath());
        // Added with the spelling the run uses, because the watcher reports that same string and
        // FileChangedOnDisk compares it with the run's names. A missing file cannot be watched;
        // its folder stands in for it.
        if (info.exists())
            files.append(file);
    }
    // Source and template often share a folder, and one file may serve as both.
    files.removeDuplicates();
    folders.removeDuplicates();
    if (!folders.isEmpty())
        FWatcher->addPaths(folders);
    if (!files.isEmpty())
        FWatcher->addPaths(files);
}

void Tf_DovUvavOdovaveva::FileChangedOnDisk(const QString& path) {
    if (FSourceFromFile && path == FRun.SourceLinesFile())
        FSourceChangedOnDisk = true;
    if (path == FRun.TemplateFileName())
        FTemplateChangedOnDisk = true;
    // Starting a running timer sets it back, so a file written in several steps is read once:
    // changes after 0, 40 and 90 ms lead to one reload at 190 ms.
    FReloadTimer->start();
}

// Of the changes in a folder, only a watched file coming back matters.
void Tf_DovUvavOdovaveva::FolderChanged() {
    // Qt stops watching a file that is removed or replaced. One that exists but is no longer in
    // the watcher's list has therefore come back, while other changes in the folder pass by here.
    const auto cameBack = [this](const QString& file) {
        return !file.isEmpty() && !FWatcher->files().contains(file) && QFileInfo::exists(file);
    };
    if (FSourceFromFile && cameBack(FRun.SourceLinesFile()))
        FSourceChangedOnDisk = true;
    if (cameBack(FRun.TemplateFileName()))
        FTemplateChangedOnDisk = true;
    if (FSourceChangedOnDisk || FTemplateChangedOnDisk)
        FReloadTimer->start();
}

// A file replaced by another one (saved by renaming a new file over it) is
// watched anew; a file that went is read when it is back. The files read are
// those the views show: a name typed since counts only once it is used.
void Tf_DovUvavOdovaveva::ReloadChangedFiles() {
    const QString source = FRun.SourceLinesFile();
    // A file that is gone at this moment is not read, so the views keep what they show. Its mark
    // is dropped below, and FolderChanged sets it again when the file returns.
    const bool sourceBack = FSourceChangedOnDisk && QFileInfo::exists(source);
    const bool templateBack = FTemplateChangedOnDisk && QFileInfo::exists(FRun.TemplateFileName());
    FSourceChangedOnDisk = FTemplateChangedOnDisk = false;
    // Runs on the way out whatever happens above, even when no file was read, so that a replaced
    // file is watched again.
    const auto watch = qScopeGuard([this] { WatchFiles(); });
    if (sourceBack)
        HandleEvent([this, &source] {
            const auto loaded = qScopeGuard([this] { SourceLoaded(); });
            // Calls the run itself and not this window's LoadSourceAndPreview, which would take
            // over a typed template name.
            FRun.LoadSourceAndPreview(source);
        });
    else if (templateBack)
        HandleEvent([this] { FRun.ComputePreview(); });
}

// The common end of loading a source, whether it worked or not. It is called from scope guards,
// possibly while an exception is on its way; a second one leaving it there would end the process.
void Tf_DovUvavOdovaveva::SourceLoaded() {
    UpdateTitle();
    // A window not shown yet remembers the file once it shows; a batch run never.
    if (isVisible() && FSourceFromFile && !FRun.LoadedSourceFile().isEmpty())
        RememberRecentFile(FRun.LoadedSourceFile());
    WatchFiles();
}

void Tf_DovUvavOdovaveva::ChangeLineBreaks(int index) {
    FRun.SetLineBreaks(TLineBreakMode(index));
    // The texts stay the same, but the changes start with a note on the line breaks, so they have
    // to be made again.
    FChangesPending = true;
    HandleEvent([this] { ShowChangesWhenVisible(); });
}

// The diff is the costly view, so it waits until the window is visible and its tab is in front.
// Until then FChangesPending stays set, and a change of tab, the first show or the next new lines
// ask again.
void Tf_DovUvavOdovaveva::ShowChangesWhenVisible() {
    if (!FChangesPending || !isVisible() || pc_Output->currentWidget() != ts_Changes)
        return;
    FChangesPending = false;
    m_Changes->DropLines();
    QString placeholder;
    QString changes;
    // The diff is made inside the last condition, so it is reached just when there is a preview
    // and the two texts together have at most MaxDiffLines lines: 250000 are still compared,
    // 250001 are not.
    if (!FRun.HasPreviewLines())
        placeholder = FRun.HasSourceLines() ? HintText() : QString();
    else if (FRun.SourceLineSource()->LineCount() + FRun.PreviewLineSource()->LineCount() >
             MaxDiffLines)
        placeholder = Format(Translate(QStringLiteral("The file is too long to show its changes "
                                                      "here (more than %d lines).")),
                             {int(MaxDiffLines)});
    else if ((changes = ChangesText(FRun)).isEmpty())
        placeholder =
            Translate(QStringLiteral("No changes: the formatted file is the source as it is."));
    m_Changes->SetPlaceholderText(placeholder);
    // Without changes the view gets no lines, which leaves the room to the placeholder set above.
    m_Changes->SetLines(changes.isEmpty() ? nullptr : LineSourceOf(TTextLines(changes)));
}

// The caption names the file shown.
void Tf_DovUvavOdovaveva::UpdateTitle() {
    const QString file = FRun.LoadedSourceFile();
    setWindowTitle(file.isEmpty() ? FCaption
                                  : FCaption + QStringLiteral(" - ") + QFileInfo(file).fileName());
}

void Tf_DovUvavOdovaveva::RememberRecentFile(const QString& fileName) {
    const std::unique_ptr<QSettings> settings = OpenWindowSettings();
    QStringList files = settings->value(QLatin1String(RecentFilesKey)).toStringList();
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // Taking the path out before putting it in front moves a known file up without listing it
    // twice: b, a becomes a, b once a is loaded again.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    settings->setValue(QLatin1String(RecentFilesKey), files);
    // Reads the list through a second QSettings object while settings still exists. That works
    // because Qt lets objects for the same file within one process see each other's values at
    // once.
    FillRecentFilesMenu();
}

void Tf_DovUvavOdovaveva::FillRecentFilesMenu() {
    pm_RecentFiles->clear();
    const QStringList files =
        OpenWindowSettings()->value(QLatin1String(RecentFilesKey)).toStringList();
    for (const QString& file : files) {
        // file is captured by value, as the list it comes from ends with this method. clear()
        // above has deleted the former actions, and their connections with them.
        connect(pm_RecentFiles->addAction(file), &QAction::triggered, this,
                [this, file] { LoadRecentFile(file); });
    }
    FRecentFilesAction->setVisible(!files.isEmpty());
    FRecentFilesAction->setToolTip(Translate(QStringLiteral("Recent files")));
}

void Tf_DovUvavOdovaveva::ShowRecentFiles() {
    // Alt+Down works even while the button in the field is hidden, so the menu may still be empty
    // here.
    if (pm_RecentFiles->isEmpty())
        return;
    pm_RecentFiles->popup(ed_Filename->mapToGlobal(QPoint(0, ed_Filename->height())));
}

// Once, when the window is first shown: a batch run never reads them.
void Tf_DovUvavOdovaveva::RestoreSettings() {
    if (FSettingsRestored)
        return;
    FSettingsRestored = true;
    const QByteArray geometry =
        OpenWindowSettings()->value(QLatin1String(GeometryKey)).toByteArray();
    // On a first run nothing is stored, and the window keeps the centred place the constructor
    // gave it.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // A file given on the command line was loaded while the window was hidden, when SourceLoaded
    // does not list it. RememberRecentFile fills the menu as well, so the other branch has to do
    // that itself.
    if (FSourceFromFile && !FRun.LoadedSourceFile().isEmpty())
        RememberRecentFile(FRun.LoadedSourceFile());
    else
        FillRecentFilesMenu();
}

void Tf_DovUvavOdovaveva::SaveSettings() const {
    OpenWindowSettings()->setValue(QLatin1String(GeometryKey), saveGeometry());
}

// Gives the folder with a slash at its end, so that no file name is proposed, or nothing when none
// is stored or the stored one no longer exists.
QString Tf_DovUvavOdovaveva::StartFolder(const char* key) const {
    const QString folder = OpenWindowSettings()->value(QLatin1String(key)).toString();
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? QString() : folder + QLatin1Char('/');
}

void Tf_DovUvavOdovaveva::RememberFolder(const char* key, const QString& fileName) const {
    OpenWindowSettings()->setValue(QLatin1String(key), QFileInfo(fileName).absolutePath());
}

// Called by the run for each field that changes. New lines are just marked, and shown at once if
// the window is visible; while it is hidden the marks gather, and one filling serves several
// changes. The fields that end in return have no lines to show.
void Tf_DovUvavOdovaveva::RunChanged(TRunField field) {
    switch (field) {
    case rfSourceLines:
        FSourcePending = true;
        break;
    case rfTemplateLines:
        FTemplatePending = true;
        break;
    case rfPreviewLines:
        FPreviewPending = true;
        EnableSaveAs();
        break;
    case rfTemplateFileName:
        WatchFiles();
        return;
    case rfSectionMode:
        CheckModeButton(rb_Sections, FRun.SectionMode());
        return;
    case rfItemMode:
        CheckModeButton(rb_Items, FRun.ItemMode());
        return;
    case rfSrcFileName:
        // The field is set where the name changes; typing keeps its own text.
        return;
    }
    if (isVisible())
        ShowPendingLines();
}

// The run has taken the mode already: checking its button must not run it again.
void Tf_DovUvavOdovaveva::CheckModeButton(QRadioButton* const (&buttons)[3], TIniSortMode mode) {
    // Checking one button unchecks another, which would send toggled too, so the three are
    // silenced together. The handler that moves the tab focus is silenced with them, hence the
    // call at the end.
    QSignalBlocker b0(buttons[0]);
    QSignalBlocker b1(buttons[1]);
    QSignalBlocker b2(buttons[2]);
    buttons[mode]->setChecked(true);
    TabFocusOnCheckedButton(ButtonsOf(buttons));
}

void Tf_DovUvavOdovaveva::ShowPendingLines() {
    // The changes depend on the source and the preview, not on the template's lines. They are
    // marked before ShowChangesWhenVisible is called below, which would otherwise find nothing to
    // do.
    if (FSourcePending || FPreviewPending) {
        FChangesPending = true;
        UpdateHints();
    }
    if (FSourcePending)
        m_Original->SetLines(FRun.SourceLineSource());
    if (FTemplatePending)
        m_Template->SetLines(FRun.TemplateLineSource());
    if (FPreviewPending) {
        // The old preview's lines go before the new ones are indexed.
        m_Preview->DropLines();
        m_Preview->SetLines(FRun.PreviewLineSource());
    }
    FSourcePending = FTemplatePending = FPreviewPending = false;
    ShowChangesWhenVisible();
}

// Save As writes what the preview shows: nothing shown, nothing to save.
void Tf_DovUvavOdovaveva::EnableSaveAs() {
    b_SaveAs->setEnabled(FRun.HasPreviewLines());
    UpdateHints();
}

// An empty preview of a loaded source says how to get one, and a disabled
// Save As why it is.
void Tf_DovUvavOdovaveva::UpdateHints() {
    const bool hasPreview = FRun.HasPreviewLines();
    const bool hasSource = FRun.HasSourceLines();
    m_Preview->SetPlaceholderText(!hasPreview && hasSource ? HintText() : QString());
    if (hasPreview)
        b_SaveAs->setToolTip(QString());
    else if (hasSource)
        b_SaveAs->setToolTip(Translate(QStringLiteral(
            "Nothing to save yet: press F5 or choose a sort order to see the formatted file")));
    else
        b_SaveAs->setToolTip(
            Translate(QStringLiteral("Nothing to save: no source file is loaded")));
}

// Opens the window's INI file in the user's configuration folder. A caller that uses the result
// within one expression has its value written when the object is destroyed at the end of that
// statement.
std::unique_ptr<QSettings> OpenWindowSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("jxDovUvavOdovaveva"),
                                       QStringLiteral("window"));
}
