#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// How to call the program: an optional error block (the error in red and the
// command line as called), the synopsis, the parameter and option help and,
// on a second tab, examples. It places the texts; it formats nothing.
class Tf_jxUsage final : public QDialog {
    Q_OBJECT

public:
    explicit Tf_jxUsage(QWidget* owner = nullptr);

    // Shows the dialog modally, centred on owner (none: on the primary screen).
    static void Execute(QWidget* owner, const QString& caption, const QString& error,
                        const QString& calledAs, const QString& usage, const QString& parameters,
                        const QString& options, const QString& examples);

    // Without error the error block is hidden; without examples their tab.
    void SetContent(const QString& caption, const QString& error, const QString& calledAs,
                    const QString& usage, const QString& parameters, const QString& options,
                    const QString& examples);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateErrorPanel();
    void CreatePages();
    void CreateBottomPanel();

    QWidget* p_Error = nullptr;
    QLabel* l_ErrorMessage = nullptr;
    QLabel* l_CalledAs = nullptr;
    QLineEdit* ed_CalledAs = nullptr;
    QTabWidget* pc_Main = nullptr;
    QWidget* ts_Usage = nullptr;
    QLineEdit* ed_Usage = nullptr;
    QLabel* l_Parameters = nullptr;
    QPlainTextEdit* m_Parameters = nullptr;
    QLabel* l_Options = nullptr;
    QPlainTextEdit* m_Options = nullptr;
    QWidget* ts_Examples = nullptr;
    QPlainTextEdit* m_Examples = nullptr;
    QWidget* p_Bottom = nullptr;
    QPushButton* b_Close = nullptr;
};
