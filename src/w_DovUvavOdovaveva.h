#pragma once

#include "src/u_FormattingRun.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QSettings;
class QTabWidget;
class QTimer;
class TLineView;

// The program's window: source and template file, the two sort modes, the
// source, the template and a live preview side by side, and Save As. It holds
// the formatting run and shows its state; every change of a setting runs the
// formatting once. Failures inside its event handlers are shown in the
// failure box. Save As is offered only while there is a preview, which always
// belongs to the source and the modes shown, and writes the preview shown when
// its dialog is confirmed. A source or template changed on disk is read again
// (F5 or Enter in a name field does it by hand); Ctrl+O opens a source, Ctrl+S
// saves, Ctrl+W, Ctrl+Q and Escape close. The "Changes" page shows the unified
// diff of source and preview, made only while it is shown. Size, place, the
// last folders and the recent files are kept in the user's settings.
class Tf_DovUvavOdovaveva final : public QWidget {
    Q_OBJECT

public:
    explicit Tf_DovUvavOdovaveva(QWidget* owner = nullptr);
    ~Tf_DovUvavOdovaveva() override;

    // Sets the source name and loads the file; does not run the formatting.
    void SetSrcFile(const QString& value);
    // Sets the source name and lines read elsewhere (standard input).
    void SetSource(const QString& name, TTextLines lines);
    // How every line ends in what Execute and Save As write; the window's
    // choice shows it.
    void SetLineBreaks(TLineBreakMode value);
    // Sets the template name; loads nothing and runs nothing.
    void SetTemplate(const QString& value);
    // 0 unsorted, 2 by template, any other value alphabetical; a change
    // checks the matching radio button and runs the formatting.
    void SetSortSections(int idx);
    void SetSortItems(int idx);
    // Takes every setting at once, as the command line gives them; the
    // controls show them. Runs nothing.
    void SetSettings(const TFormatSettings& settings);
    // Runs the formatting with the template named in its field.
    bool ComputePreview();
    // Gives the settings of a source the user opens, from those held now.
    using TSettingsOfFile =
        std::function<TFormatSettings(const TFormatSettings& now, const QString& fileName)>;
    // Each other source the user opens from now on takes its settings from
    // settingsOf before it is read; none: it keeps the settings held.
    void SetSettingsOfOpenedFiles(TSettingsOfFile settingsOf) {
        FSettingsOfFile = std::move(settingsOf);
    }
    // Runs the formatting and writes the preview to value when one was made.
    bool Execute(const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateSortGroup(QGroupBox*& group, QRadioButton* (&buttons)[3], const char* name,
                         const char* caption, int left, const char* kind);
    TLineView* CreatePage(QTabWidget* pages, QWidget*& page, const char* pageName,
                          const char* caption, const char* viewName);
    void CreateRecentFiles();
    void CreateLineBreakChoice();
    void PlaceControls();
    void FitCaptions();
    void ConnectEvents();
    void ConnectShortcuts();
    void SetTabOrder();
    // Runs an event handler; a failure shows in the failure box, a malformed
    // header with its file and line.
    template <typename THandler>
    void HandleEvent(THandler&& handler);

    bool LoadSourceAndPreview(const QString& fileName);
    // The template name is read from its field afresh before every run.
    void TakeTemplateName();

    void b_FilenameClick();
    void b_TemplateClick();
    void b_SaveAsClick();
    void b_CloseClick();
    void SettingsChanged(QRadioButton* button);
    void FormResize();

    void LoadDroppedSource(const QString& fileName);
    void SetDroppedTemplate(const QString& fileName);
    // Reads the source named in its field again (F5, Enter in the field).
    void ReloadSource();
    // Runs the formatting with the template named in its field (Enter there).
    void UseTypedTemplate();
    void LoadRecentFile(const QString& fileName);

    // Watches the files the source lines and the template came from while
    // the window is shown, and reads them again when they changed on disk.
    void WatchFiles();
    void FileChangedOnDisk(const QString& path);
    void FolderChanged();
    void ReloadChangedFiles();
    // After a load: the title, the recent files and the watcher follow the
    // source now shown.
    void SourceLoaded();

    void ChangeLineBreaks(int index);
    // Makes the diff of source and preview while the "Changes" page shows.
    void ShowChangesWhenVisible();
    void UpdateTitle();
    void UpdateHints();
    void RememberRecentFile(const QString& fileName);
    void FillRecentFilesMenu();
    void ShowRecentFiles();
    void RestoreSettings();
    void SaveSettings() const;
    // Where an open dialog starts when its field names no file.
    QString StartFolder(const char* key) const;
    void RememberFolder(const char* key, const QString& fileName) const;

    void RunChanged(TRunField field);
    void CheckModeButton(QRadioButton* const (&buttons)[3], TIniSortMode mode);
    // The views show the run's lines once the window is visible; a window
    // that is never shown (batch) never fills them.
    void ShowPendingLines();
    void EnableSaveAs();

    QLabel* l_Filename = nullptr;
    QLineEdit* ed_Filename = nullptr;
    QPushButton* b_Filename = nullptr;
    QGroupBox* gb_SortSections = nullptr;
    QRadioButton* rb_Sections[3] = {};
    QGroupBox* gb_SortItems = nullptr;
    QRadioButton* rb_Items[3] = {};
    QLabel* l_Template = nullptr;
    QLineEdit* ed_Template = nullptr;
    QPushButton* b_Template = nullptr;
    QTabWidget* pc_Input = nullptr;
    QWidget* ts_Original = nullptr;
    TLineView* m_Original = nullptr;
    QWidget* ts_Template = nullptr;
    TLineView* m_Template = nullptr;
    QTabWidget* pc_Output = nullptr;
    QWidget* ts_Preview = nullptr;
    TLineView* m_Preview = nullptr;
    QWidget* ts_Changes = nullptr;
    TLineView* m_Changes = nullptr;
    QLabel* l_LineBreaks = nullptr;
    QComboBox* cb_LineBreaks = nullptr;
    QAction* FRecentFilesAction = nullptr;
    QMenu* pm_RecentFiles = nullptr;
    QPushButton* b_SaveAs = nullptr;
    QPushButton* b_Close = nullptr;

    QFileSystemWatcher* FWatcher = nullptr;
    // A file is often written in several steps: it is read once they are done.
    QTimer* FReloadTimer = nullptr;

    TFormattingRun FRun;
    TSettingsOfFile FSettingsOfFile;
    // The caption with the version, before the file shown is added.
    QString FCaption;
    // Whether the source lines came from a file (not standard input).
    bool FSourceFromFile = false;
    bool FSourcePending = false;
    bool FTemplatePending = false;
    bool FPreviewPending = false;
    bool FChangesPending = false;
    bool FSourceChangedOnDisk = false;
    bool FTemplateChangedOnDisk = false;
    bool FSettingsRestored = false;
};

// The user's settings of the window (size and place, last folders, recent files).
std::unique_ptr<QSettings> OpenWindowSettings();

// The first local file among the URLs of dropped data; empty when there is none.
QString DroppedFileName(const QMimeData* data);
