/*
 * Checks the window that explains the command line of a program: its error block, its usage and
 * examples pages, its fixed-pitch texts and its behaviour on resizing. The fixture runs the modal
 * Execute once per call of Show and lets a handler copy the state of the controls into a TSeen,
 * which the tests compare after the dialog has ended. Tests of fonts, geometry and captions build
 * a Tf_jxUsage directly, and those that need texts fill it through SetContent.
 */
#include "libs/jxkit/forms/w_jxUsage.h"
#include "tests/support/TestSupport.h"

#include "platform/toolkit/ModalDialogs.h"
#include "platform/toolkit/SizeConstraints.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds a control by type and object name and reports a missing one by name. It uses EXPECT
// because ASSERT cannot stand in a function that returns a value, so a null pointer still reaches
// the caller.
template <typename T>
T* Control(const QDialog& dialog, const char* name) {
    T* control = dialog.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Copy of the control states, taken while the dialog is open and read after it has ended. Start
// values such as PagesTop = -1 and OpenAfterClose = true are ones that the checks reject if the
// handler did not run.
struct TSeen {
    QString Caption;
    bool ErrorShown = false;
    QString Error;
    QColor ErrorColor;
    QString CalledAs;
    QString Usage;
    QString Parameters;
    QString Options;
    QString Examples;
    bool ExamplesTabShown = false;
    QString CurrentTab;
    int PagesTop = -1;
    // Smallest outer size allowed by the limits of the dialog, including its frame.
    QSize MinimumOuter;
    bool OpenAfterEscape = false;
    bool OpenAfterClose = true;
};

class UsageDialog : public ::testing::Test {
protected:
    ~UsageDialog() override { DiscardModalAnswers(); }

    // Shows the dialog, records it, presses Escape and then Close.
    TSeen Show(const QString& error, const QString& examples) {
        TSeen seen;
        AnswerNextModal([&seen](QDialog& dialog) {
            seen.Caption = dialog.windowTitle();
            auto* errorPanel = Control<QWidget>(dialog, "p_Error");
            seen.ErrorShown = errorPanel->isVisible();
            auto* error = Control<QLabel>(dialog, "l_ErrorMessage");
            seen.Error = error->text();
            seen.ErrorColor = error->palette().color(QPalette::WindowText);
            seen.CalledAs = Control<QLineEdit>(dialog, "ed_CalledAs")->text();
            seen.Usage = Control<QLineEdit>(dialog, "ed_Usage")->text();
            seen.Parameters = Control<QPlainTextEdit>(dialog, "m_Parameters")->toPlainText();
            seen.Options = Control<QPlainTextEdit>(dialog, "m_Options")->toPlainText();
            seen.Examples = Control<QPlainTextEdit>(dialog, "m_Examples")->toPlainText();
            auto* pages = Control<QTabWidget>(dialog, "pc_Main");
            seen.ExamplesTabShown =
                pages->isTabVisible(pages->indexOf(Control<QWidget>(dialog, "ts_Examples")));
            seen.CurrentTab = pages->currentWidget()->objectName();
            seen.PagesTop = pages->y();
            const TSizeConstraints limits = Constraints(&dialog);
            seen.MinimumOuter = QSize(limits.MinWidth, limits.MinHeight);
            // Escape has to come before Close: the dialog must survive the key for the click to be
            // what ends it.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            seen.OpenAfterEscape = dialog.isVisible();
            Control<QPushButton>(dialog, "b_Close")->click();
            seen.OpenAfterClose = dialog.isVisible();
        });
        Tf_jxUsage::Execute(nullptr, QStringLiteral("Usage Caption"), error,
                            QStringLiteral("prog --bad"), QStringLiteral("prog [options] SrcFile"),
                            QStringLiteral("SrcFile   the source\r\n"),
                            QStringLiteral("--help    this help\r\n--x       the x\r\n"), examples);
        // The handler must have been used up; if an answer were still pending, the dialog would
        // not have been shown and the recorded values would mean nothing.
        EXPECT_EQ(PendingModalAnswers(), 0);
        return seen;
    }
};

TEST_F(UsageDialog, AnErrorShowsTheErrorBlockWithTheCommandLine) {
    const TSeen seen = Show(QStringLiteral("Option --bad is unknown"),
                            QStringLiteral("Example 1:\r\nprog a.ini\r\n\r\n"));
    EXPECT_EQ(seen.Caption, QStringLiteral("Usage Caption"));
    EXPECT_TRUE(seen.ErrorShown);
    EXPECT_EQ(seen.Error, QStringLiteral("Option --bad is unknown"));
    EXPECT_EQ(seen.ErrorColor, QColor(Qt::red));
    EXPECT_EQ(seen.CalledAs, QStringLiteral("prog --bad"));
    EXPECT_EQ(seen.Usage, QStringLiteral("prog [options] SrcFile"));
    // One line break at the end of a text is dropped. The examples end with two, so one of them
    // remains.
    EXPECT_EQ(seen.Parameters, QStringLiteral("SrcFile   the source"));
    EXPECT_EQ(seen.Options, QStringLiteral("--help    this help\n--x       the x"));
    EXPECT_EQ(seen.Examples, QStringLiteral("Example 1:\nprog a.ini\n"));
    EXPECT_TRUE(seen.ExamplesTabShown);
    EXPECT_EQ(seen.CurrentTab, QStringLiteral("ts_Usage"));
    // The pages start right below the error block, which is 89 high.
    EXPECT_EQ(seen.PagesTop, 89);
}

TEST_F(UsageDialog, WithoutErrorTheErrorBlockIsGoneAndThePagesMoveUp) {
    const TSeen seen = Show(QString(), QStringLiteral("Example 1:\r\nprog a.ini\r\n"));
    EXPECT_FALSE(seen.ErrorShown);
    // The command line was passed in here as well, but without an error its edit stays empty.
    EXPECT_EQ(seen.CalledAs, QString());
    EXPECT_EQ(seen.PagesTop, 0);
    EXPECT_TRUE(seen.ExamplesTabShown);
}

TEST_F(UsageDialog, WithoutExamplesOnlyTheUsageTabIsShown) {
    const TSeen seen = Show(QString(), QString());
    EXPECT_FALSE(seen.ExamplesTabShown);
    EXPECT_EQ(seen.CurrentTab, QStringLiteral("ts_Usage"));
}

TEST_F(UsageDialog, EscapeDoesNotCloseItButCloseDoes) {
    const TSeen seen = Show(QString(), QString());
    EXPECT_TRUE(seen.OpenAfterEscape);
    EXPECT_FALSE(seen.OpenAfterClose);
}

TEST_F(UsageDialog, CannotShrinkBelowItsDesignedSize) {
    // The minimum is the same with and without the error block, although the pages move up by 89
    // when it is gone.
    for (const QString& error : {QStringLiteral("Bad"), QString()}) {
        const TSeen seen = Show(error, QString());
        // Its outer size: the frame is part of it.
        EXPECT_EQ(seen.MinimumOuter, QSize(641, 389));
    }
}

// A command line too long for its edit shows where it starts.
TEST_F(UsageDialog, ALongCommandLineShowsItsBeginning) {
    const QString calledAs =
        QStringLiteral("/usr/bin/prog ") + QString(300, u'x') + QStringLiteral(" --end");
    QString startShown;
    AnswerNextModal([&](QDialog& dialog) {
        for (const char* name : {"ed_CalledAs", "ed_Usage"}) {
            auto* edit = Control<QLineEdit>(dialog, name);
            // QLineEdit works out its horizontal scroll position while painting, so the cursor
            // rectangle is up to date only after this.
            edit->repaint();
            // The cursor stands before the first character, near the edit's left edge.
            const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            // The position alone is not enough: the cursor must also be drawn in the left quarter
            // of the edit, which shows that the text is not scrolled to its end.
            if (edit->cursorPosition() == 0 && cursor.left() < edit->width() / 4)
                startShown += QLatin1String(name) + u' ';
        }
        dialog.close();
    });
    Tf_jxUsage::Execute(nullptr, QStringLiteral("Usage"), QStringLiteral("Bad"), calledAs, calledAs,
                        QString(), QString(), QString());
    EXPECT_EQ(PendingModalAnswers(), 0);
    // Both edits add their name in the order of the loop, so this single comparison shows that
    // both passed.
    EXPECT_EQ(startShown, QStringLiteral("ed_CalledAs ed_Usage "));
}

TEST_F(UsageDialog, HelpTextsStayInFixedPitchColumnsWithoutWrapping) {
    Tf_jxUsage form;
    for (const char* name : {"m_Parameters", "m_Options", "m_Examples"}) {
        const auto* memo = Control<QPlainTextEdit>(form, name);
        // QFontInfo describes the font that is really used, which can differ from the requested
        // one.
        EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch()) << name;
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap) << name;
        EXPECT_TRUE(memo->isReadOnly()) << name;
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
    }
    for (const char* name : {"ed_CalledAs", "ed_Usage"}) {
        const auto* edit = Control<QLineEdit>(form, name);
        EXPECT_TRUE(QFontInfo(edit->font()).fixedPitch()) << name;
        EXPECT_TRUE(edit->isReadOnly()) << name;
    }
}

TEST_F(UsageDialog, ALongErrorWrapsInsideItsFixedHeight) {
    Tf_jxUsage form;
    form.SetContent(QStringLiteral("c"), QStringLiteral("A very long error. ").repeated(80),
                    QStringLiteral("prog"), QString(), QString(), QString(), QString());
    form.show();
    const auto* error = Control<QLabel>(form, "l_ErrorMessage");
    EXPECT_TRUE(error->wordWrap());
    // The text repeated 80 times needs far more room than 25 pixels, yet neither the label nor the
    // block around it grows.
    EXPECT_EQ(error->geometry(), QRect(8, 8, 625, 25));
    EXPECT_EQ(Control<QWidget>(form, "p_Error")->height(), 89);
}

TEST_F(UsageDialog, ControlsFollowTheWindowWhenItGrows) {
    Tf_jxUsage form;
    form.SetContent(QStringLiteral("c"), QStringLiteral("error"), QStringLiteral("prog"), QString(),
                    QString(), QString(), QStringLiteral("example"));
    form.show();
    auto* close = Control<QPushButton>(form, "b_Close");
    auto* options = Control<QPlainTextEdit>(form, "m_Options");
    auto* calledAs = Control<QLineEdit>(form, "ed_CalledAs");
    // The distances and sizes are noted before the resize, so the checks below compare changes and
    // not absolute values.
    const int closeRight = form.width() - close->x();
    const QSize optionsSize = options->size();
    const int calledAsWidth = calledAs->width();
    form.resize(form.width() + 100, form.height() + 50);
    EXPECT_EQ(form.width() - close->x(), closeRight);
    // The options memo takes up the whole growth in both directions, while the edit grows only in
    // width and the button just moves along with the right edge.
    EXPECT_EQ(options->size(), optionsSize + QSize(100, 50));
    EXPECT_EQ(calledAs->width(), calledAsWidth + 100);
    EXPECT_EQ(close->y(), 8);
}

TEST_F(UsageDialog, ItsCaptionsAreTheDesignedOnes) {
    Tf_jxUsage form;
    auto* pages = Control<QTabWidget>(form, "pc_Main");
    // The order of the tabs is part of the check: Usage comes first and Examples second.
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Usage"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Examples"));
    EXPECT_EQ(Control<QLabel>(form, "l_CalledAs")->text(), QStringLiteral("Called as"));
    EXPECT_EQ(Control<QLabel>(form, "l_Parameters")->text(), QStringLiteral("Parameters"));
    EXPECT_EQ(Control<QLabel>(form, "l_Options")->text(), QStringLiteral("Options"));
    EXPECT_EQ(Control<QPushButton>(form, "b_Close")->text(), QStringLiteral("Close"));
}

} // namespace
