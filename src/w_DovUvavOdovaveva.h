#pragma once

#include "src/u_FormattingRun.h"

#include <QString>
#include <QWidget>

#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

// The program's window: source and template file, the two sort modes, the
// source, the template and a live preview side by side, and Save As. It holds
// the formatting run and shows its state; every change of a setting runs the
// formatting once. Failures inside its event handlers are shown in the
// failure box and leave the window as it was.
class Tf_DovUvavOdovaveva final : public QWidget {
    Q_OBJECT

public:
    explicit Tf_DovUvavOdovaveva(QWidget* owner = nullptr);
    ~Tf_DovUvavOdovaveva() override;

    // Sets the source name and loads the file; does not run the formatting.
    void SetSrcFile(const QString& value);
    // Sets the template name; loads nothing and runs nothing.
    void SetTemplate(const QString& value);
    // 0 unsorted, 2 by template, any other value alphabetical; a change
    // checks the matching radio button and runs the formatting.
    void SetSortSections(int idx);
    void SetSortItems(int idx);
    // Runs the formatting and writes the preview to value when one was made.
    bool Execute(const QString& value);
    // For a batch run, which only needs the last run: see TFormattingRun.
    void SetDeferRuns(bool value);
    void RunPending();
    // For a batch run that has saved and ends: see TFormattingRun.
    void LeavePreviewToProcessEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateSortGroup(QGroupBox*& group, QRadioButton* (&buttons)[3], const char* name,
                         const char* caption, int left, const char* kind);
    QPlainTextEdit* CreatePage(QTabWidget* pages, QWidget*& page, const char* pageName,
                               const char* caption, const char* viewName);
    void PlaceControls();
    void FitCaptions();
    void ConnectEvents();
    void SetTabOrder();

    bool LoadSourceAndPreview(const QString& fileName);
    bool ComputePreview();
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

    void RunChanged(TRunField field);
    void CheckModeButton(QRadioButton* const (&buttons)[3], TIniSortMode mode);
    // The views show the run's lines once the window is visible; a window
    // that is never shown (batch) never fills them.
    void ShowPendingLines();
    // A text view takes a long time per line: a long text shows its first
    // lines at once and the others a part per turn of the event loop, so
    // the window answers while they come.
    void ShowText(QPlainTextEdit* view, QString text);
    void ShowMoreText();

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
    QPlainTextEdit* m_Original = nullptr;
    QWidget* ts_Template = nullptr;
    QPlainTextEdit* m_Template = nullptr;
    QTabWidget* pc_Output = nullptr;
    QWidget* ts_Preview = nullptr;
    QPlainTextEdit* m_Preview = nullptr;
    QPushButton* b_SaveAs = nullptr;
    QPushButton* b_Close = nullptr;

    // The texts still being shown, each with the part shown so far.
    struct TTextToShow {
        QPlainTextEdit* View;
        QString Text;
        qsizetype Shown;
    };
    std::vector<TTextToShow> FTextsToShow;
    QTimer* FShowTimer = nullptr;

    TFormattingRun FRun;
    bool FSourcePending = false;
    bool FTemplatePending = false;
    bool FPreviewPending = false;
};

// The first local file among the URLs of dropped data; empty when there is none.
QString DroppedFileName(const QMimeData* data);
