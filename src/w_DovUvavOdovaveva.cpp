#include "src/w_DovUvavOdovaveva.h"

#include "libs/jxkit/src/u_jxDialogUtils.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "libs/jxkit/src/u_jxVclUtils.h"
#include "platform/toolkit/Anchors.h"
#include "platform/toolkit/FailureBox.h"
#include "platform/toolkit/LineView.h"
#include "platform/toolkit/RadioGroups.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int DesignClientWidth = 601;
constexpr int DesignClientHeight = 569;

constexpr TAnchors LeftTop = AnchorsDefault;
constexpr TAnchors LeftTopRight =
    TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop | TAnchorKind::akRight;
constexpr TAnchors TopRight = TAnchors(TAnchorKind::akTop) | TAnchorKind::akRight;
constexpr TAnchors LeftTopBottom =
    TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop | TAnchorKind::akBottom;
constexpr TAnchors RightBottom = TAnchors(TAnchorKind::akRight) | TAnchorKind::akBottom;

const char* const ModeCaptions[3] = {"Unsorted", "Alphabetically", "By Template"};
const char* const ModeNames[3] = {"Unsorted", "Alpha", "ByTemplate"};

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
    text.remove(QLatin1Char('&'));
    const int width = qMax(button->width(), button->fontMetrics().horizontalAdvance(text) + 12);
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

} // namespace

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
    ConnectEvents();
    SetTabOrder();
    TranslateForm(this);
    FitCaptions();
    TForm_SetMinConstraints(this);
    TForm_AppendVersion(this, QString());
    pc_Input->setCurrentWidget(ts_Original);
    TForm_CenterOn(this, static_cast<const QWidget*>(nullptr));
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { SourceChangedOnDisk(); });
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { SourceFolderChanged(); });
    FReloadTimer = new QTimer(this);
    FReloadTimer->setSingleShot(true);
    FReloadTimer->setInterval(ReloadDelayMs);
    connect(FReloadTimer, &QTimer::timeout, this, [this] { ReloadChangedSource(); });
    EnableSaveAs();
    FRun.SetOnChange([this](TRunField field) { RunChanged(field); });
}

Tf_DovUvavOdovaveva::~Tf_DovUvavOdovaveva() {
    FRun.SetOnChange(nullptr);
}

void Tf_DovUvavOdovaveva::CreateControls() {
    setWindowTitle(QStringLiteral("DOV Uvav Odovaveva"));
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
        const QByteArray buttonName = QByteArray("rb_") + kind + ModeNames[mode];
        buttons[mode] = Create<QRadioButton>(group, buttonName.constData());
        buttons[mode]->setText(QLatin1String(ModeCaptions[mode]));
        buttons[mode]->setGeometry(8, 24 + 24 * mode, 169, 17);
    }
    // Checked while being built: no click event, so no formatting yet.
    buttons[ismAlpha]->setChecked(true);
    TabFocusOnCheckedButton(ButtonsOf(buttons));
}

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

void Tf_DovUvavOdovaveva::PlaceControls() {
    resize(DesignClientWidth, DesignClientHeight);
    Place(l_Filename, 8, 8, 42, 13, LeftTop);
    Place(ed_Filename, 8, 24, 553, 21, LeftTopRight);
    Place(b_Filename, 568, 22, 25, 25, TopRight);
    Place(l_Template, 8, 160, 63, 13, LeftTop);
    Place(ed_Template, 8, 176, 553, 21, LeftTopRight);
    Place(b_Template, 568, 174, 25, 25, TopRight);
    Place(pc_Input, 8, 208, 289, 313, LeftTopBottom);
    Place(pc_Output, 304, 208, 289, 313, LeftTopBottom);
    Place(b_SaveAs, 438, 536, 75, 25, RightBottom);
    Place(b_Close, 520, 536, 75, 25, RightBottom);
}

// Translated captions and fonts other than the design font may need more room
// than the design gives; the design sizes stay where the text fits.
void Tf_DovUvavOdovaveva::FitCaptions() {
    FitLabel(l_Filename);
    FitLabel(l_Template);
    FitButtonLeftwards(b_Close, b_Close->geometry().right() + 1);
    FitButtonLeftwards(b_SaveAs, qMin(b_SaveAs->geometry().right() + 1, b_Close->x() - 7));
}

template <typename THandler>
void Tf_DovUvavOdovaveva::HandleEvent(THandler&& handler) {
    RunEventHandler(this, [&handler] {
        try {
            handler();
        } catch (EAssertionInFile& e) {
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
    for (QRadioButton* const(&buttons)[3] : {std::cref(rb_Sections), std::cref(rb_Items)}) {
        for (QRadioButton* button : buttons) {
            connect(button, &QRadioButton::toggled, this, [this, button, &buttons](bool checked) {
                TabFocusOnCheckedButton(ButtonsOf(buttons));
                if (checked)
                    HandleEvent([this, button] { SettingsChanged(button); });
            });
        }
    }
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
    onKey(QKeySequence(Qt::Key_F5), [this] { HandleEvent([this] { ReloadSource(); }); });
}

void Tf_DovUvavOdovaveva::SetTabOrder() {
    const QList<QWidget*> order = {ed_Filename,    b_Filename,  rb_Sections[0], rb_Sections[1],
                                   rb_Sections[2], rb_Items[0], rb_Items[1],    rb_Items[2],
                                   b_SaveAs,       b_Close,     ed_Template,    b_Template,
                                   pc_Input,       pc_Output};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void Tf_DovUvavOdovaveva::SetSrcFile(const QString& value) {
    ed_Filename->setText(value);
    // Watched also when it fails: once mended on disk, it is read again.
    const auto watch = qScopeGuard([this] { WatchSource(); });
    FRun.SetSrcFile(value);
}

void Tf_DovUvavOdovaveva::SetSource(const QString& name, TTextLines lines) {
    ed_Filename->setText(name);
    FRun.SetSource(name, std::move(lines));
}

void Tf_DovUvavOdovaveva::SetLineBreaks(TLineBreakMode value) {
    FRun.SetLineBreaks(value);
}

void Tf_DovUvavOdovaveva::SetContinuations(TContinuations value) {
    FRun.SetContinuations(value);
}

void Tf_DovUvavOdovaveva::SetCheckOutput(bool value) {
    FRun.SetCheckOutput(value);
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

void Tf_DovUvavOdovaveva::SetDeferRuns(bool value) {
    FRun.SetDeferRuns(value);
}

void Tf_DovUvavOdovaveva::SetSortWorkers(int count) {
    FRun.SetSortWorkers(count);
}

void Tf_DovUvavOdovaveva::RunPending() {
    FRun.RunPending();
}

void Tf_DovUvavOdovaveva::LeavePreviewToProcessEnd() {
    FRun.LeavePreviewToProcessEnd();
}

bool Tf_DovUvavOdovaveva::LoadSourceAndPreview(const QString& fileName) {
    TakeTemplateName();
    const auto watch = qScopeGuard([this] { WatchSource(); });
    return FRun.LoadSourceAndPreview(fileName);
}

bool Tf_DovUvavOdovaveva::ComputePreview() {
    TakeTemplateName();
    return FRun.ComputePreview();
}

void Tf_DovUvavOdovaveva::TakeTemplateName() {
    FRun.SetTemplate(ed_Template->text());
}

void Tf_DovUvavOdovaveva::b_FilenameClick() {
    QString name = ed_Filename->text();
    if (!ExecuteOpenDialog(this, Translate(QStringLiteral("Select file to format")),
                           IniFilter()->Value(), name))
        return;
    ed_Filename->setText(name);
    FRun.SetSrcFileName(name);
    LoadSourceAndPreview(name);
}

void Tf_DovUvavOdovaveva::b_TemplateClick() {
    QString name = ed_Template->text();
    // Without a template yet, where the source is.
    if (name.isEmpty() && !ed_Filename->text().isEmpty())
        name = QFileInfo(ed_Filename->text()).absolutePath() + QLatin1Char('/');
    if (!ExecuteOpenDialog(this, Translate(QStringLiteral("Select template file")),
                           IniFilter()->Value(), name))
        return;
    ed_Template->setText(name);
    ComputePreview();
}

void Tf_DovUvavOdovaveva::b_SaveAsClick() {
    QString name = ed_Filename->text();
    if (!ExecuteSaveDialog(this, Translate(QStringLiteral("Save File As")), IniFilter()->Value(),
                           name))
        return;
    FRun.SavePreviewTo(name);
}

void Tf_DovUvavOdovaveva::b_CloseClick() {
    close();
}

void Tf_DovUvavOdovaveva::SettingsChanged(QRadioButton* button) {
    TakeTemplateName();
    for (int mode = ismUnsorted; mode <= ismTemplate; ++mode) {
        if (button == rb_Sections[mode])
            FRun.SetSortSections(mode);
        else if (button == rb_Items[mode])
            FRun.SetSortItems(mode);
    }
}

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

void Tf_DovUvavOdovaveva::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowPendingLines();
    WatchSource();
}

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
    return true;
}

void Tf_DovUvavOdovaveva::LoadDroppedSource(const QString& fileName) {
    HandleEvent([this, &fileName] {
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

void Tf_DovUvavOdovaveva::ReloadSource() {
    const QString name = ed_Filename->text();
    if (name.isEmpty())
        return;
    FRun.SetSrcFileName(name);
    LoadSourceAndPreview(name);
}

void Tf_DovUvavOdovaveva::WatchSource() {
    if (!isVisible())
        return;
    if (!FWatcher->files().isEmpty())
        FWatcher->removePaths(FWatcher->files());
    if (!FWatcher->directories().isEmpty())
        FWatcher->removePaths(FWatcher->directories());
    const QString file = FRun.SourceLinesFile();
    if (file.isEmpty())
        return;
    // The folder tells when a file that was replaced or removed is there again.
    const QFileInfo info(file);
    if (info.dir().exists())
        FWatcher->addPath(info.absolutePath());
    if (info.exists())
        FWatcher->addPath(file);
}

void Tf_DovUvavOdovaveva::SourceChangedOnDisk() {
    FReloadTimer->start();
}

// Of the changes in the folder, only the source coming back matters.
void Tf_DovUvavOdovaveva::SourceFolderChanged() {
    const QString file = FRun.SourceLinesFile();
    if (!FWatcher->files().contains(file) && QFileInfo::exists(file))
        FReloadTimer->start();
}

// A file replaced by another one (saved by renaming a new file over it) is
// watched anew; a file that went is read when it is back.
void Tf_DovUvavOdovaveva::ReloadChangedSource() {
    const QString file = FRun.SourceLinesFile();
    if (!QFileInfo::exists(file))
        return WatchSource();
    HandleEvent([this, &file] { LoadSourceAndPreview(file); });
}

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
    case rfSectionMode:
        CheckModeButton(rb_Sections, FRun.SectionMode());
        return;
    case rfItemMode:
        CheckModeButton(rb_Items, FRun.ItemMode());
        return;
    case rfSrcFileName:
    case rfTemplateFileName:
        // The fields are set where the names change; typing keeps its own text.
        return;
    }
    if (isVisible())
        ShowPendingLines();
}

// The run has taken the mode already: checking its button must not run it again.
void Tf_DovUvavOdovaveva::CheckModeButton(QRadioButton* const (&buttons)[3], TIniSortMode mode) {
    QSignalBlocker b0(buttons[0]);
    QSignalBlocker b1(buttons[1]);
    QSignalBlocker b2(buttons[2]);
    buttons[mode]->setChecked(true);
    TabFocusOnCheckedButton(ButtonsOf(buttons));
}

void Tf_DovUvavOdovaveva::ShowPendingLines() {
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
}

// Save As writes what the preview shows: nothing shown, nothing to save.
void Tf_DovUvavOdovaveva::EnableSaveAs() {
    b_SaveAs->setEnabled(FRun.HasPreviewLines());
}
