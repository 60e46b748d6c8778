/*
 * Drives the main window with clicks, keys, drops and direct calls, and checks its controls, its
 * views and the bytes it saves. Each test gets a new window and a folder with a small source and
 * template. Modal dialogs run inside the action that opens them, so the helpers queue an answer
 * first, the action follows, and the results are compared after it. Actions of a user load and
 * preview in one step and report failures in a box, while calls from code preview only on a change
 * of mode and throw. Text read from a view is joined with "\n", whereas saved files are compared
 * byte by byte.
 */
#include "src/w_DovUvavOdovaveva.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Anchors.h"
#include "platform/toolkit/LineView.h"
#include "platform/toolkit/ModalDialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Neither the sections nor the items of [b] are in alphabetical order, so unsorted and
// alphabetical modes give different previews.
const QByteArray Source = "[b]\r\ny=2\r\nx=1\r\n[a]\r\nz=3\r\n";
// Lists [a] before [b] and names y but not x. Its y=0 differs from the source's y=2, so a value
// taken from the template instead of the source would show up.
const QByteArray Template = "[a]\r\n[b]\r\ny=0\r\n";

// An empty line follows each section. After the last one it shows only as the closing "\n",
// because the lines are joined without a break at the end.
const QString AlphaPreview = QStringLiteral("[a]\nz=3\n\n[b]\nx=1\ny=2\n");
const QString UnsortedSectionsPreview = QStringLiteral("[b]\nx=1\ny=2\n\n[a]\nz=3\n");
// Sections are alphabetical and items follow the template: y is named there and comes first, x is
// not and comes after it.
const QString TemplateItemsPreview = QStringLiteral("[a]\nz=3\n\n[b]\ny=2\nx=1\n");

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        FWindow = std::make_unique<Tf_DovUvavOdovaveva>();
        FSource = FDir.Write(QStringLiteral("source.ini"), Source);
        FTemplate = FDir.Write(QStringLiteral("template.ini"), Template);
    }
    void TearDown() override {
        // An answer left over from a test, such as one for a dialog that did not open, must not
        // reach a dialog of the next test.
        DiscardModalAnswers();
        // This switch is not part of the window, so a new window would not reset it. Tests that
        // turn it on rely on this.
        SetRefuseUnansweredModals(false);
    }

    void Show() {
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        // Qt reports a focus widget only for an active window. Key and the tests of the Tab order
        // depend on it.
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }

    template <typename TControl>
    TControl* Control(const char* name) const {
        // Searches the whole tree below the window, so controls within group boxes and pages are
        // found by name alone.
        auto* control = FWindow->findChild<TControl*>(QLatin1String(name));
        // Reports a wrong name or type and still returns the null pointer; a caller that wants to
        // stop has to check it.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QWidget* Widget(const char* name) const { return Control<QWidget>(name); }
    QRadioButton* Radio(const char* name) const { return Control<QRadioButton>(name); }
    TLineView* LineView(const char* name) const { return Control<TLineView>(name); }
    // The lines a view shows, joined by "\n".
    QString View(const char* name) const {
        // A view without lines and a view with one empty line both give an empty string. A closing
        // empty line shows as a "\n" at the end: "[b]", "x=1", "" gives "[b]\nx=1\n".
        const TLineView* view = LineView(name);
        QStringList lines;
        for (qsizetype i = 0; i < view->LineCount(); ++i)
            lines.append(view->Line(i));
        return lines.join(u'\n');
    }
    bool SaveAsEnabled() const { return Control<QPushButton>("b_SaveAs")->isEnabled(); }
    QLineEdit* Edit(const char* name) const { return Control<QLineEdit>(name); }
    // A radio button takes clicks on its indicator and text only, so click near its left.
    void Click(const char* name) const {
        QWidget* control = Widget(name);
        // For a radio button of 169 x 17 pixels the click lands at (6, 8), on the indicator; its
        // centre may lie to the right of a short caption.
        const QPoint at = qobject_cast<QRadioButton*>(control) ? QPoint(6, control->height() / 2)
                                                               : control->rect().center();
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
    }

    // A loaded source with its alphabetical preview.
    void ShowWithSource() {
        Show();
        FWindow->SetSrcFile(FSource);
        // The window starts in mode 1, and setting the mode it already has runs nothing. Going to
        // 0 and back to 1 makes two changes, the second of which leaves the alphabetical preview.
        FWindow->SetSortSections(0);
        FWindow->SetSortSections(1);
        ASSERT_EQ(View("m_Preview"), AlphaPreview);
    }

    // Answers the next file dialog with a file name, typed like a user.
    static void ChooseFile(const QString& name, QString* startName = nullptr) {
        // The name is copied into the answer, but startName is only a pointer: the caller's string
        // must still exist when the dialog opens.
        AnswerNextModal([name, startName](QDialog& dialog) {
            auto& fileDialog = dynamic_cast<QFileDialog&>(dialog);
            auto* nameEdit = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Read before the next step overwrites the name that the window had filled in.
            if (startName)
                *startName = nameEdit->text();
            nameEdit->setText(name);
            // The first button of the box is the accepting one, for opening as well as for saving.
            fileDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->buttons()
                .constFirst()
                ->click();
        });
    }
    // Answers the next dialog by closing it, and keeps its title and, for a
    // file dialog, the folder it started in and the name filled in.
    static void SeeDialog(QString& title, QString* folder = nullptr, QString* name = nullptr) {
        // The caller's strings are written when the dialog opens, not when this method returns, so
        // they must still exist then.
        AnswerNextModal([&title, folder, name](QDialog& dialog) {
            title = dialog.windowTitle();
            // A pointer cast, because other dialogs are welcome here: for those, folder and name
            // are left as they were.
            if (auto* fileDialog = dynamic_cast<QFileDialog*>(&dialog)) {
                // The canonical path has symbolic links resolved, so that it can be compared with
                // the canonical path of the expected folder.
                if (folder)
                    *folder = QFileInfo(fileDialog->directory().absolutePath()).canonicalFilePath();
                if (name)
                    *name =
                        fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            }
            dialog.reject();
        });
    }
    // Turns the event loop until done() holds or some seconds passed.
    template <typename TDone>
    static bool WaitFor(TDone done) {
        QElapsedTimer waited;
        waited.start();
        // qWait keeps events and timers going while it waits, which a plain sleep would not do; a
        // reload after a change on disk needs that.
        while (!done() && waited.elapsed() < 5000)
            QTest::qWait(10);
        // Asks once more, so that a condition met during the last wait still counts.
        return done();
    }
    void Key(QKeyCombination key) const {
        // The key goes to the control with the focus, as a real one would, so a shortcut has to
        // work from there. Without a focus it goes to the window itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FWindow.get(),
                        key.key(), key.keyboardModifiers());
    }
    static void CancelFileDialog() {
        AnswerNextModal([](QDialog& dialog) { dialog.reject(); });
    }
    // Answers the next message box and keeps its text.
    static void ReadMessageBox(QString& text, QString& caption) {
        AnswerNextModal([&text, &caption](QDialog& dialog) {
            // Throws std::bad_cast when the dialog is not a message box, for example when a file
            // dialog opened instead.
            text = dynamic_cast<QMessageBox&>(dialog).text();
            caption = dialog.windowTitle();
        });
    }

    // Sends a drag of the file and its drop to target, as a drag from a file manager does.
    static bool DropFile(QWidget* target, const QString& fileName) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fileName)});
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        // QApplication offers the enter event to the target and then to its parents until one
        // accepts it, and the drop goes to the widget that accepted. The drop therefore needs the
        // enter event before it.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A drag that was refused is not followed by a drop, so the result is false and nothing is
        // loaded.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the event was handled. The loading is over by then, and data on
        // the stack lives long enough.
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    TempDir FDir;
    QString FSource;
    QString FTemplate;
    // Declared after FDir and so destroyed before it: the window is gone before the folder that
    // holds its files.
    std::unique_ptr<Tf_DovUvavOdovaveva> FWindow;
};

TEST_F(MainWindow, OpensWithAlphabeticalModesTheOriginalPageAndEmptyViews) {
    Show();
    EXPECT_TRUE(Radio("rb_SectionsAlpha")->isChecked());
    EXPECT_TRUE(Radio("rb_ItemsAlpha")->isChecked());
    for (const char* name :
         {"rb_SectionsUnsorted", "rb_SectionsByTemplate", "rb_ItemsUnsorted", "rb_ItemsByTemplate"})
        EXPECT_FALSE(Radio(name)->isChecked()) << name;
    EXPECT_EQ(Control<QTabWidget>("pc_Input")->currentWidget(), Widget("ts_Original"));
    for (const char* name : {"m_Original", "m_Template", "m_Preview"})
        EXPECT_EQ(View(name), QString()) << name;
    EXPECT_EQ(Edit("ed_Filename")->text(), QString());
    EXPECT_EQ(Edit("ed_Template")->text(), QString());
    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("DOV Uvav Odovaveva - [1.0.0.28 2014-06-28]"));
}

// The designed client size is the smallest outer size: shown, the window can
// shrink by its caption and borders.
TEST_F(MainWindow, HasTheDesignedClientSizeAsItsMinimumOuterSize) {
    EXPECT_EQ(FWindow->size(), QSize(601, 569));
    EXPECT_EQ(FWindow->minimumSize(), QSize(601, 569));
    Show();
    const QSize frame = FWindow->frameGeometry().size() - FWindow->size();
    // Without a caption and borders the outer and the client size would be equal, and the check
    // below would prove nothing.
    ASSERT_FALSE(frame.isEmpty());
    // The request is below the minimum and is raised to it. With a frame of 4 x 28, for example,
    // the client area would stop at 597 x 541, which makes 601 x 569 outside.
    FWindow->resize(100, 100);
    EXPECT_EQ(FWindow->frameGeometry().size(), QSize(601, 569));
}

struct TDesignCase {
    const char* Name;
    // Relative to the parent: the radio buttons of both groups have the same places because each
    // counts from its own group box.
    QRect Geometry;
    TAnchors Anchors;
    const char* Caption;
};

class MainWindowDesign : public MainWindow, public ::testing::WithParamInterface<TDesignCase> {};

QString CaptionOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    // Edits and page controls end here, which is why their cases expect an empty caption.
    return QString();
}

TEST_P(MainWindowDesign, PlacesAnchorsAndCaptionsTheControl) {
    // The window is not shown in this test, so the controls still have their designed places.
    // pc_Input is 289 wide here and 288 once the window is shown.
    const QWidget* control = Widget(GetParam().Name);
    ASSERT_NE(control, nullptr);
    QRect expected = GetParam().Geometry;
    // A label is at least as wide as its text needs in the font at hand.
    if (qobject_cast<const QLabel*>(control))
        expected.setWidth(qMax(expected.width(), control->sizeHint().width()));
    EXPECT_EQ(control->geometry(), expected);
    EXPECT_EQ(Anchors(control), GetParam().Anchors);
    EXPECT_EQ(CaptionOf(control), QLatin1String(GetParam().Caption));
}

// These short names stand for the sets of edges that the cases below expect. TR and RB are built
// from single kinds instead of LT, since they leave out the left edge.
constexpr TAnchors LT = AnchorsDefault;
constexpr TAnchors LTR = LT | TAnchorKind::akRight;
constexpr TAnchors TR = TAnchors(TAnchorKind::akTop) | TAnchorKind::akRight;
constexpr TAnchors LTB = LT | TAnchorKind::akBottom;
constexpr TAnchors RB = TAnchors(TAnchorKind::akRight) | TAnchorKind::akBottom;

// The name of the control becomes the name of the test, so a failure tells which control is out of
// place.
INSTANTIATE_TEST_SUITE_P(
    Controls, MainWindowDesign,
    ::testing::Values(TDesignCase{"l_Filename", {8, 8, 42, 13}, LT, "Filename"},
                      TDesignCase{"ed_Filename", {8, 24, 553, 21}, LTR, ""},
                      TDesignCase{"b_Filename", {568, 22, 25, 25}, TR, "..."},
                      TDesignCase{"gb_SortSections", {8, 48, 185, 105}, LT, "Sort Sections"},
                      TDesignCase{"rb_SectionsUnsorted", {8, 24, 169, 17}, LT, "Unsorted"},
                      TDesignCase{"rb_SectionsAlpha", {8, 48, 169, 17}, LT, "Alphabetically"},
                      TDesignCase{"rb_SectionsByTemplate", {8, 72, 169, 17}, LT, "By Template"},
                      TDesignCase{"gb_SortItems", {208, 48, 185, 105}, LT, "Sort Items"},
                      TDesignCase{"rb_ItemsUnsorted", {8, 24, 169, 17}, LT, "Unsorted"},
                      TDesignCase{"rb_ItemsAlpha", {8, 48, 169, 17}, LT, "Alphabetically"},
                      TDesignCase{"rb_ItemsByTemplate", {8, 72, 169, 17}, LT, "By Template"},
                      TDesignCase{"l_Template", {8, 160, 63, 13}, LT, "Template File"},
                      TDesignCase{"ed_Template", {8, 176, 553, 21}, LTR, ""},
                      TDesignCase{"b_Template", {568, 174, 25, 25}, TR, "..."},
                      TDesignCase{"pc_Input", {8, 208, 289, 313}, LTB, ""},
                      TDesignCase{"pc_Output", {304, 208, 289, 313}, LTB, ""},
                      TDesignCase{"b_SaveAs", {438, 536, 75, 25}, RB, "Save As ..."},
                      TDesignCase{"b_Close", {520, 536, 75, 25}, RB, "Close"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindow, PagesCarryTheirCaptionsAndTheViewsShowUnwrappedReadOnlyText) {
    const auto* input = Control<QTabWidget>("pc_Input");
    ASSERT_EQ(input->count(), 2);
    EXPECT_EQ(input->tabText(0), QStringLiteral("Original"));
    EXPECT_EQ(input->tabText(1), QStringLiteral("Template"));
    EXPECT_EQ(input->widget(1), Widget("ts_Template"));
    const auto* output = Control<QTabWidget>("pc_Output");
    ASSERT_EQ(output->count(), 1);
    EXPECT_EQ(output->tabText(0), QStringLiteral("Preview"));
    // Compared through QFontInfo, which tells the font really used; the family that was asked for
    // may be replaced by another on the machine.
    const QFontInfo fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const char* name : {"m_Original", "m_Template", "m_Preview"}) {
        const auto* view = LineView(name);
        EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
        EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
        EXPECT_EQ(QFontInfo(view->font()).family(), fixed.family()) << name;
        EXPECT_TRUE(QFontInfo(view->font()).fixedPitch()) << name;
    }
}

TEST_F(MainWindow, TabMovesThroughTheControlsInTheDesignedOrder) {
    // With a preview, so that Save As takes part.
    ShowWithSource();
    Edit("ed_Filename")->setFocus();
    QStringList order;
    // The name is noted before Tab is pressed. The first entry is therefore ed_Filename itself,
    // and the move made by the tenth key is not looked at.
    for (int i = 0; i < 10; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A page control takes the focus on its tab bar; Tab enters a group of
        // radio buttons once, on one of its buttons.
        const bool grouped =
            qobject_cast<QTabWidget*>(focus->parentWidget()) || qobject_cast<QRadioButton*>(focus);
        // For a grouped control the parent's name is noted: the tab bar gives pc_Input, and
        // rb_SectionsAlpha gives gb_SortSections. The expected order thus does not depend on which
        // button is checked.
        order.append(grouped ? focus->parentWidget()->objectName() : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("ed_Filename"), QStringLiteral("b_Filename"),
                                  QStringLiteral("gb_SortSections"), QStringLiteral("gb_SortItems"),
                                  QStringLiteral("b_SaveAs"), QStringLiteral("b_Close"),
                                  QStringLiteral("ed_Template"), QStringLiteral("b_Template"),
                                  QStringLiteral("pc_Input"), QStringLiteral("m_Original")}));
}

TEST_F(MainWindow, EscapeClosesTheWindow) {
    Show();
    QTest::keyClick(Edit("ed_Filename"), Qt::Key_Escape);
    EXPECT_FALSE(FWindow->isVisible());
}

TEST_F(MainWindow, CloseClosesTheWindow) {
    Show();
    Click("b_Close");
    EXPECT_FALSE(FWindow->isVisible());
}

TEST_F(MainWindow, ARadioClickRecomputesAndAClickOnTheCheckedOneDoesNot) {
    ShowWithSource();
    Click("rb_SectionsUnsorted");
    EXPECT_TRUE(Radio("rb_SectionsUnsorted")->isChecked());
    EXPECT_EQ(View("m_Preview"), UnsortedSectionsPreview);

    // Every run reads the named template anew: a changed file shows whether one ran.
    Edit("ed_Template")->setText(FTemplate);
    // A change from unsorted to alphabetical, so a run takes place and reads the template for the
    // first time.
    Click("rb_SectionsAlpha");
    EXPECT_EQ(View("m_Template"), QStringLiteral("[a]\n[b]\ny=0"));
    // The file changes while its name in the field stays the same. The view can show "[changed]"
    // only after another run.
    FDir.Write(QStringLiteral("template.ini"), "[changed]\r\n");
    Click("rb_SectionsAlpha");
    EXPECT_EQ(View("m_Template"), QStringLiteral("[a]\n[b]\ny=0"));
    // rb_ItemsAlpha has been checked since the window opened, so this click is no change either.
    Click("rb_ItemsAlpha");
    EXPECT_EQ(View("m_Template"), QStringLiteral("[a]\n[b]\ny=0"));
    // A real change at last: the run reads the file again and the new line appears.
    Click("rb_ItemsUnsorted");
    EXPECT_EQ(View("m_Template"), QStringLiteral("[changed]"));
}

TEST_F(MainWindow, ByTemplateWithoutATemplateEmptiesThePreviewWithoutAMessage) {
    ShowWithSource();
    // Turned on once the preview is there. A box that came up from here on without an answer would
    // be counted.
    SetRefuseUnansweredModals(true);
    Click("rb_ItemsByTemplate");
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_EQ(UnansweredModalCount(), 0);
}

TEST_F(MainWindow, ATypedTemplateNameCountsFromTheNextChangeOfASetting) {
    ShowWithSource();
    // Typed letter by letter, so the field holds many unfinished names on the way. Neither view
    // reacts to them; the file is read by the run that the radio button starts.
    QTest::keyClicks(Edit("ed_Template"), FTemplate);
    EXPECT_EQ(View("m_Template"), QString());
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
    Click("rb_ItemsByTemplate");
    EXPECT_EQ(View("m_Template"), QStringLiteral("[a]\n[b]\ny=0"));
    EXPECT_EQ(View("m_Preview"), TemplateItemsPreview);
}

TEST_F(MainWindow, WideningBy100PixelsWidensBothPageControlsBy50) {
    Show();
    const auto* input = Widget("pc_Input");
    const auto* output = Widget("pc_Output");
    // Shown, both page controls are 288 wide, with a gap of 304 - (8 + 288) = 8 between them.
    EXPECT_EQ(input->geometry(), QRect(8, 208, 288, 313));
    EXPECT_EQ(output->geometry(), QRect(304, 208, 288, 313));
    FWindow->resize(FWindow->width() + 100, FWindow->height() + 40);
    // Each takes 50 of the 100 pixels: 288 + 50 = 338. The right one moves from 304 to 354, which
    // keeps the gap at 8, and the height grows by the full 40 to 353.
    EXPECT_EQ(input->geometry(), QRect(8, 208, 338, 353));
    EXPECT_EQ(output->geometry(), QRect(354, 208, 338, 353));
}

TEST_F(MainWindow, SaveAsStartsWithTheSourceNameAndWritesThePreview) {
    ShowWithSource();
    // Leaves the alphabetical order, so that the saved bytes show that the current preview was
    // written.
    Click("rb_SectionsUnsorted");
    const QString destination = FDir.File(QStringLiteral("saved.ini"));
    QString startName;
    ChooseFile(destination, &startName);
    Click("b_SaveAs");
    EXPECT_EQ(PendingModalAnswers(), 0);
    // The dialog is filled with the file name alone, without its folder.
    EXPECT_EQ(startName, QStringLiteral("source.ini"));
    // Each line of the preview is written with a line break, the closing empty one too, so the
    // file ends in two breaks where the text of the view ends in one.
    EXPECT_EQ(ReadBytes(destination), QByteArray("[b]\r\nx=1\r\ny=2\r\n\r\n[a]\r\nz=3\r\n\r\n"));
    EXPECT_EQ(View("m_Preview"), UnsortedSectionsPreview);
}

// The window has no control of its own for the line breaks: the command line sets them.
TEST_F(MainWindow, SaveAsWritesTheLineBreaksSetForIt) {
    Show();
    // The source has plain "\n" breaks. The mode lbmSource must therefore give the same bytes as
    // lbmLf, while lbmCrLf changes them.
    FWindow->SetSrcFile(FDir.Write(QStringLiteral("lf.ini"), "[b]\ny=2\nx=1\n[a]\nz=3\n"));
    FWindow->SetSortSections(0);
    const struct {
        TLineBreakMode Mode;
        QByteArray Bytes;
    } cases[] = {{lbmCrLf, "[b]\r\nx=1\r\ny=2\r\n\r\n[a]\r\nz=3\r\n\r\n"},
                 {lbmLf, "[b]\nx=1\ny=2\n\n[a]\nz=3\n\n"},
                 {lbmSource, "[b]\nx=1\ny=2\n\n[a]\nz=3\n\n"}};
    for (const auto& c : cases) {
        // A new name each time: the dialog would ask before replacing a file.
        const QString destination = FDir.File(QStringLiteral("saved%1.ini").arg(c.Mode));
        FWindow->SetLineBreaks(c.Mode);
        ChooseFile(destination);
        Click("b_SaveAs");
        EXPECT_EQ(PendingModalAnswers(), 0);
        EXPECT_EQ(ReadBytes(destination), c.Bytes) << c.Mode;
    }
}

TEST_F(MainWindow, ASourceReadElsewhereShowsUnderItsName) {
    Show();
    // The lines are handed over and the name is only shown: no file is opened under it.
    FWindow->SetSource(QStringLiteral("/dev/stdin"), TTextLines(QStringLiteral("[b]\nx=1")));
    EXPECT_EQ(Edit("ed_Filename")->text(), QStringLiteral("/dev/stdin"));
    EXPECT_EQ(View("m_Original"), QStringLiteral("[b]\nx=1"));
    // As with a file, the source alone makes no preview; the change from mode 1 to 0 does.
    FWindow->SetSortSections(0);
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[b]\nx=1\n"));
}

// What an editor on Linux writes, UTF-8 without a mark, shows as its
// characters in both views, as do the other encodings; Save As writes the
// preview as the source was read.
TEST_F(MainWindow, ShowsTheCharactersOfEveryEncodingAndSavesAsTheSourceWasRead) {
    struct TCase {
        const char* name;
        QByteArray bytes;
        QByteArray saved;
    };
    // The literals are split after \x9F because a hex escape takes in the hex digits that follow
    // it, and the "e" of "Größe" is one. The UTF-16 text needs its length, as its zero bytes would
    // end it early: 2 bytes of mark and 15 characters of 2 bytes make 32. Sources in UTF-16 or
    // with a mark are saved as UTF-8 without one; Windows-1252 keeps its single bytes.
    const TCase cases[] = {
        {"UTF-8 without mark",
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\nz=\xC3\xA4\na=\xC3\xB6\n",
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\r\na=\xC3\xB6\r\nz=\xC3\xA4\r\n\r\n"},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF[Gr\xC3\xB6\xC3\x9F"
         "e]\r\nz=\xC3\xA4\r\na=\xC3\xB6\r\n",
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\r\na=\xC3\xB6\r\nz=\xC3\xA4\r\n\r\n"},
        {"UTF-16 LE",
         QByteArray("\xFF\xFE[\0G\0r\0\xF6\0\xDF\0e\0]\0\n\0z\0=\0\xE4\0\n\0a\0=\0\xF6\0", 32),
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\r\na=\xC3\xB6\r\nz=\xC3\xA4\r\n\r\n"},
        {"Windows-1252",
         "[Gr\xF6\xDF"
         "e]\r\nz=\xE4\r\na=\xF6\r\n",
         "[Gr\xF6\xDF"
         "e]\r\na=\xF6\r\nz=\xE4\r\n\r\n"},
    };
    Show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = FDir.Write(QStringLiteral("umlauts.ini"), c.bytes);
        ChooseFile(source);
        Click("b_Filename");
        // The four encodings hold the same text, so one expected value serves for each of them.
        EXPECT_EQ(View("m_Original"), QStringLiteral("[Größe]\nz=ä\na=ö"));
        EXPECT_EQ(View("m_Preview"), QStringLiteral("[Größe]\na=ö\nz=ä\n"));
        const QString destination = FDir.File(QStringLiteral("saved.ini"));
        ChooseFile(destination);
        Click("b_SaveAs");
        EXPECT_EQ(PendingModalAnswers(), 0);
        EXPECT_EQ(ReadBytes(destination), c.saved);
        // The next pass saves under the same name, and the dialog would ask before replacing a
        // file that is still there.
        QFile::remove(destination);
    }
}

TEST_F(MainWindow, ACancelledDialogChangesNothing) {
    ShowWithSource();
    // One answer is queued before each click. That none is left at the end shows that all three
    // dialogs did open.
    CancelFileDialog();
    Click("b_Filename");
    CancelFileDialog();
    Click("b_Template");
    CancelFileDialog();
    Click("b_SaveAs");
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
    EXPECT_EQ(Edit("ed_Template")->text(), QString());
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
    EXPECT_FALSE(QFileInfo::exists(FDir.File(QStringLiteral("saved.ini"))));
}

TEST_F(MainWindow, TheFileButtonLoadsTheChosenSourceAndShowsItsPreview) {
    Show();
    ChooseFile(FSource);
    Click("b_Filename");
    EXPECT_EQ(PendingModalAnswers(), 0);
    // The dialog may spell the path in another way than the test does. Canonical paths compare the
    // files, not the spelling.
    EXPECT_EQ(QFileInfo(Edit("ed_Filename")->text()).canonicalFilePath(),
              QFileInfo(FSource).canonicalFilePath());
    EXPECT_EQ(View("m_Original"), QStringLiteral("[b]\ny=2\nx=1\n[a]\nz=3"));
    // No mode was changed here: choosing a file with the button makes the preview at once, unlike
    // SetSrcFile.
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
}

TEST_F(MainWindow, TheTemplateButtonSetsTheTemplateAndRecomputes) {
    ShowWithSource();
    // Without a template this mode empties the preview, so the text expected at the end can only
    // come from the run that the template button starts.
    Click("rb_ItemsByTemplate");
    ChooseFile(FTemplate);
    Click("b_Template");
    EXPECT_EQ(QFileInfo(Edit("ed_Template")->text()).canonicalFilePath(),
              QFileInfo(FTemplate).canonicalFilePath());
    EXPECT_EQ(View("m_Template"), QStringLiteral("[a]\n[b]\ny=0"));
    EXPECT_EQ(View("m_Preview"), TemplateItemsPreview);
}

// The box names the file and the line as the batch message does; the
// preview of the file before does not stay under the new file's name.
TEST_F(MainWindow, AHeaderWithATrailingBlankShowsItsFileAndLineAndEmptiesThePreview) {
    ShowWithSource();
    // The blank after "[Main]" makes the header invalid. It stands in the third line, which is the
    // number the message has to name.
    const QString bad = FDir.Write(QStringLiteral("bad.ini"), "[a]\r\nk=1\r\n[Main] \r\n");
    ChooseFile(bad);
    QString text, caption;
    // Queued second because the box opens second: the file dialog is answered first, then loading
    // the chosen file fails.
    ReadMessageBox(text, caption);
    Click("b_Filename");
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(text, QStringLiteral("String \"[Main] \" does not end in \"]\" (u_jxIniSections, "
                                   "line 56), in file \"%1\" at line 3.")
                        .arg(QFileInfo(bad).absoluteFilePath()));
    EXPECT_FALSE(caption.isEmpty());
    // The source view shows the lines that could not be sorted, so the user can find the bad one;
    // only the preview is emptied.
    EXPECT_EQ(View("m_Original"), QStringLiteral("[a]\nk=1\n[Main] "));
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_FALSE(SaveAsEnabled());
    EXPECT_TRUE(FWindow->isVisible());
}

// Load, a load that fails, a mode change that fails: each time the preview
// and Save As follow what the window shows, and the next good run brings them back.
TEST_F(MainWindow, APreviewThatNoLongerBelongsToTheSourceIsNotOffered) {
    Show();
    EXPECT_FALSE(SaveAsEnabled());
    ChooseFile(FSource);
    Click("b_Filename");
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
    EXPECT_TRUE(SaveAsEnabled());

    QString text, caption;
    // The second header has no closing bracket, so the file can be read but not sorted.
    const QString bad = FDir.Write(QStringLiteral("bad.ini"), "[x]\r\n[y\r\n");
    ChooseFile(bad);
    ReadMessageBox(text, caption);
    Click("b_Filename");
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_FALSE(SaveAsEnabled());
    // Nothing to save: Ctrl+S and the button show no dialog.
    SetRefuseUnansweredModals(true);
    QTest::keyClick(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(UnansweredModalCount(), 0);
    // Another mode fails alike on the same lines.
    ReadMessageBox(text, caption);
    // The change of mode starts a run over the same bad lines. The mode stays chosen although the
    // run fails.
    Click("rb_ItemsUnsorted");
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_FALSE(SaveAsEnabled());
    SetRefuseUnansweredModals(false);

    ChooseFile(FSource);
    Click("b_Filename");
    // The items are unsorted now, y before x, because the click during the failure still counts;
    // the sections are still alphabetical.
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[a]\nz=3\n\n[b]\ny=2\nx=1\n"));
    EXPECT_TRUE(SaveAsEnabled());

    // A mode change that fails: the button says what was asked for, the
    // preview is empty and cannot be saved.
    Edit("ed_Template")->setText(FDir.File(QStringLiteral("missing.ini")));
    ReadMessageBox(text, caption);
    Click("rb_SectionsUnsorted");
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_TRUE(Radio("rb_SectionsUnsorted")->isChecked());
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_FALSE(SaveAsEnabled());
    // With the field empty no template is read, so the next change of mode succeeds with the
    // source that is still loaded.
    Edit("ed_Template")->clear();
    Click("rb_SectionsAlpha");
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[a]\nz=3\n\n[b]\ny=2\nx=1\n"));
    EXPECT_TRUE(SaveAsEnabled());
}

TEST_F(MainWindow, NothingLoadedNothingToSave) {
    Show();
    EXPECT_FALSE(SaveAsEnabled());
    // A run over no lines makes no lines to save either.
    Click("rb_SectionsUnsorted");
    Click("rb_ItemsUnsorted");
    EXPECT_FALSE(SaveAsEnabled());
    SetRefuseUnansweredModals(true);
    // Save As is disabled, so the click has no effect. The shortcut is tried as well, since it
    // could open the dialog without the button.
    Click("b_SaveAs");
    QTest::keyClick(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(UnansweredModalCount(), 0);
}

TEST_F(MainWindow, AMissingTemplateShowsItsMessageWithAFullStop) {
    ShowWithSource();
    Edit("ed_Template")->setText(FDir.File(QStringLiteral("missing.ini")));
    QString text, caption;
    ReadMessageBox(text, caption);
    Click("rb_SectionsUnsorted");
    EXPECT_EQ(PendingModalAnswers(), 0);
    // What comes after the quote depends on the folder of this run, so only the start and the full
    // stop are compared.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot open file \""))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u'.')) << text.toStdString();
    EXPECT_EQ(View("m_Preview"), QString());
}

// The lines after the last item stay with their section in the preview, as
// clicks change the order; a source without headers shows its lines.
TEST_F(MainWindow, ThePreviewKeepsTheLinesAfterTheLastEntry) {
    ShowWithSource();
    FDir.Write(QStringLiteral("closing.ini"), "[b]\r\ny=2\r\n[a]\r\nz=3\r\nw=4\r\n; end of a\r\n");
    FDir.Write(QStringLiteral("no-headers.ini"), "; only\r\n\r\nk=v\r\n");
    ChooseFile(FDir.File(QStringLiteral("closing.ini")));
    Click("b_Filename");
    // The line after the last item closes the whole preview: it follows [b] here and, in the
    // unsorted order below, [a].
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[a]\nw=4\nz=3\n\n[b]\ny=2\n; end of a\n"));
    Click("rb_SectionsUnsorted");
    Click("rb_ItemsUnsorted");
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[b]\ny=2\n\n[a]\nz=3\nw=4\n; end of a\n"));
    ChooseFile(FDir.File(QStringLiteral("no-headers.ini")));
    Click("b_Filename");
    // Without a header there is no section to close, so no empty line is added at the end. The
    // blank line between the two is dropped.
    EXPECT_EQ(View("m_Preview"), QStringLiteral("; only\nk=v"));
    Click("rb_SectionsAlpha");
    // With no sections to move, the change of mode gives the same text.
    EXPECT_EQ(View("m_Preview"), QStringLiteral("; only\nk=v"));
}

TEST_F(MainWindow, SettingModesFromCodeChecksTheButtonsAndRunsOnlyOnAChange) {
    Show();
    FWindow->SetSrcFile(FSource);
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
    EXPECT_EQ(View("m_Original"), QStringLiteral("[b]\ny=2\nx=1\n[a]\nz=3"));
    // Mode 1 is already set and 7 is not a mode. Neither starts a run, so the preview is still
    // empty although a source is loaded.
    FWindow->SetSortSections(1);
    FWindow->SetSortSections(7);
    EXPECT_EQ(View("m_Preview"), QString());
    FWindow->SetSortSections(0);
    EXPECT_TRUE(Radio("rb_SectionsUnsorted")->isChecked());
    EXPECT_FALSE(Radio("rb_SectionsAlpha")->isChecked());
    EXPECT_EQ(View("m_Preview"), UnsortedSectionsPreview);
    // Fills the field and starts no run; the template takes effect with the change of mode that
    // follows.
    FWindow->SetTemplate(FTemplate);
    EXPECT_EQ(Edit("ed_Template")->text(), FTemplate);
    FWindow->SetSortItems(2);
    EXPECT_TRUE(Radio("rb_ItemsByTemplate")->isChecked());
    // Items follow the template, y before x, while the sections keep the order of the source from
    // the mode set before.
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[b]\ny=2\nx=1\n\n[a]\nz=3\n"));
}

TEST_F(MainWindow, FailuresFromCodeReachTheCaller) {
    SetRefuseUnansweredModals(true);
    FWindow->SetSrcFile(FSource);
    // Naming a missing template does not throw. The file is opened by the run, so the exception
    // comes from the change of mode.
    FWindow->SetTemplate(FDir.File(QStringLiteral("missing.ini")));
    EXPECT_THROW(FWindow->SetSortSections(2), EFOpenError);
    EXPECT_THROW(FWindow->SetSrcFile(FDir.File(QStringLiteral("missing.ini"))), EFOpenError);
    // Calls from code give their failures to the caller as exceptions and open no box, unlike the
    // same failures after a click.
    EXPECT_EQ(UnansweredModalCount(), 0);
}

TEST_F(MainWindow, ExecuteWritesThePreviewWithoutFillingTheViewsOfAHiddenWindow) {
    const QString destination = FDir.File(QStringLiteral("out.ini"));
    FWindow->SetSrcFile(FSource);
    // The change of mode makes the preview that Execute writes. This works although the window was
    // not shown.
    FWindow->SetSortSections(0);
    EXPECT_TRUE(FWindow->Execute(destination));
    EXPECT_EQ(ReadBytes(destination), QByteArray("[b]\r\nx=1\r\ny=2\r\n\r\n[a]\r\nz=3\r\n\r\n"));
    for (const char* name : {"m_Original", "m_Template", "m_Preview"})
        EXPECT_EQ(View(name), QString()) << name;
    // The views were left empty while the window was hidden. Showing it must fill them from the
    // source and the preview it already holds.
    Show();
    EXPECT_EQ(View("m_Original"), QStringLiteral("[b]\ny=2\nx=1\n[a]\nz=3"));
    EXPECT_EQ(View("m_Preview"), UnsortedSectionsPreview);
}

TEST_F(MainWindow, ExecuteByTemplateWithoutTemplateWritesNothing) {
    const QString destination = FDir.File(QStringLiteral("out.ini"));
    FWindow->SetSrcFile(FSource);
    FWindow->SetSortItems(2);
    // No template gives an empty preview. Execute then reports false and does not create the file,
    // not even an empty one.
    EXPECT_FALSE(FWindow->Execute(destination));
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(MainWindow, AFileDroppedOnTheSourceFieldIsLoadedAsTheSource) {
    Show();
    EXPECT_TRUE(DropFile(Edit("ed_Filename"), FSource));
    // The dropped file's name is the whole text of the field, not inserted as a piece of text.
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
    EXPECT_EQ(View("m_Original"), QStringLiteral("[b]\ny=2\nx=1\n[a]\nz=3"));
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
}

TEST_F(MainWindow, AFileDroppedOnTheWindowIsLoadedAsTheSource) {
    Show();
    EXPECT_TRUE(DropFile(FWindow.get(), FSource));
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
}

TEST_F(MainWindow, AFileDroppedOnAViewReachesTheWindow) {
    Show();
    // Drag events meet the viewport in the middle of a scroll area, not the view itself. The
    // window gets the file only if neither of them keeps the drag.
    EXPECT_TRUE(DropFile(LineView("m_Original")->viewport(), FSource));
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
    EXPECT_EQ(View("m_Preview"), AlphaPreview);
}

TEST_F(MainWindow, AFileDroppedOnTheTemplateFieldSetsTheTemplateAndRecomputes) {
    ShowWithSource();
    Click("rb_ItemsByTemplate");
    // Empty for want of a template, so the preview expected after the drop shows that the drop
    // itself started a run.
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_TRUE(DropFile(Edit("ed_Template"), FTemplate));
    EXPECT_EQ(Edit("ed_Template")->text(), FTemplate);
    // The template field takes the drop itself. If it went on to the window, the file would be
    // loaded as the source.
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
    EXPECT_EQ(View("m_Template"), QStringLiteral("[a]\n[b]\ny=0"));
    EXPECT_EQ(View("m_Preview"), TemplateItemsPreview);
}

TEST_F(MainWindow, ADroppedFileThatCannotBeReadShowsTheFailureBox) {
    ShowWithSource();
    QString text, caption;
    ReadMessageBox(text, caption);
    // The result tells that the drop was accepted, not that the file could be read. The box opens
    // and is answered while the drop is being handled.
    EXPECT_TRUE(DropFile(FWindow.get(), FDir.File(QStringLiteral("missing.ini"))));
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot open file \""))) << text.toStdString();
    // The lines of the source loaded before are gone too, so they do not stand under the name of a
    // file that failed.
    EXPECT_EQ(View("m_Original"), QString());
    EXPECT_EQ(View("m_Preview"), QString());
    EXPECT_FALSE(SaveAsEnabled());
}

TEST_F(MainWindow, DataWithoutALocalFileIsNotTakenByTheWindow) {
    Show();
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/a.ini"))});
    // Only the enter event is sent, because a drag refused here would not lead to a drop. The URL
    // is not a local file, so there is no name to load.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FWindow.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(DroppedFileName(&data), QString());
}

struct TShortcutCase {
    const char* Name;
    QKeyCombination Key;
    const char* DialogTitle; // empty: the window closes
};

class MainWindowShortcuts : public MainWindow,
                            public ::testing::WithParamInterface<TShortcutCase> {};

TEST_P(MainWindowShortcuts, DoWhatTheirButtonsDo) {
    ShowWithSource();
    // The focus lies in a view, which takes keys itself. The shortcuts must work from there and
    // not only from the window.
    LineView("m_Original")->setFocus();
    QString title;
    // Queued for each case, as it does no harm when the key opens no dialog.
    SeeDialog(title);
    Key(GetParam().Key);
    if (*GetParam().DialogTitle) {
        EXPECT_EQ(PendingModalAnswers(), 0);
        EXPECT_EQ(title, QString::fromUtf8(GetParam().DialogTitle));
        EXPECT_TRUE(FWindow->isVisible());
    } else {
        // The key closes the window, so the answer is still waiting. TearDown discards it.
        EXPECT_EQ(PendingModalAnswers(), 1);
        EXPECT_FALSE(FWindow->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowShortcuts,
    ::testing::Values(TShortcutCase{"CtrlO", Qt::ControlModifier | Qt::Key_O,
                                    "Select file to format"},
                      TShortcutCase{"CtrlS", Qt::ControlModifier | Qt::Key_S, "Save File As"},
                      TShortcutCase{"CtrlW", Qt::ControlModifier | Qt::Key_W, ""},
                      TShortcutCase{"CtrlQ", Qt::ControlModifier | Qt::Key_Q, ""},
                      TShortcutCase{"Escape", QKeyCombination(Qt::Key_Escape), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindow, F5ReadsTheSourceNamedInItsFieldAgain) {
    ShowWithSource();
    WriteBytes(FSource, "[c]\r\nk=1\r\n[b]\r\n");
    // The key follows the write directly, so the test does not wait for the window to notice the
    // change on disk by itself.
    Key(Qt::Key_F5);
    EXPECT_EQ(View("m_Original"), QStringLiteral("[c]\nk=1\n[b]"));
    // The empty section [b] gives its header and the empty line after it, and comes before [c]
    // because the mode is alphabetical.
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[b]\n\n[c]\nk=1\n"));

    const QString other = FDir.Write(QStringLiteral("other.ini"), "[o]\r\n");
    // F5 goes by the name in the field, not by the file loaded last, so setting the text is enough
    // to change the source.
    Edit("ed_Filename")->setText(other);
    Key(Qt::Key_F5);
    EXPECT_EQ(View("m_Original"), QStringLiteral("[o]"));

    // Gone from disk: nothing of it is left to save.
    QFile::remove(other);
    QString text, caption;
    ReadMessageBox(text, caption);
    Key(Qt::Key_F5);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot open file \""))) << text.toStdString();
    EXPECT_EQ(View("m_Original"), QString());
    EXPECT_FALSE(SaveAsEnabled());
}

// Written in place, replaced by a file renamed over it, removed and made
// again: each time the window reads the new lines.
TEST_F(MainWindow, ASourceChangedOnDiskIsReadAgain) {
    ShowWithSource();
    // The reloads come from the window and not from a user action; a box that one of them opened
    // would be counted and fail the test at the end.
    SetRefuseUnansweredModals(true);
    WriteBytes(FSource, "[in place]\r\n");
    EXPECT_TRUE(WaitFor([this] { return View("m_Original") == QStringLiteral("[in place]"); }))
        << View("m_Original").toStdString();
    EXPECT_EQ(View("m_Preview"), QStringLiteral("[in place]\n"));

    // Written under another name in the same folder, so that the rename puts a complete file in
    // place of the source in one step.
    const QString replacement = FDir.Write(QStringLiteral("new.tmp"), "[replaced]\r\n");
    ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(),
                          QFile::encodeName(FSource).constData()),
              0);
    EXPECT_TRUE(WaitFor([this] { return View("m_Original") == QStringLiteral("[replaced]"); }))
        << View("m_Original").toStdString();
    // The file that replaced the old one is watched in turn.
    WriteBytes(FSource, "[after]\r\n");
    EXPECT_TRUE(WaitFor([this] { return View("m_Original") == QStringLiteral("[after]"); }))
        << View("m_Original").toStdString();

    ASSERT_TRUE(QFile::remove(FSource));
    // Gives the window time to react to the removal. The lines must stay, since many programs
    // remove a file shortly before they write it again.
    QTest::qWait(3 * 100);
    EXPECT_EQ(View("m_Original"), QStringLiteral("[after]"));
    // The file is made anew under the old name, so the window must notice it although there was
    // nothing to watch in between.
    WriteBytes(FSource, "[back]\r\n");
    EXPECT_TRUE(WaitFor([this] { return View("m_Original") == QStringLiteral("[back]"); }))
        << View("m_Original").toStdString();
    EXPECT_EQ(UnansweredModalCount(), 0);
    EXPECT_EQ(Edit("ed_Filename")->text(), FSource);
}

TEST_F(MainWindow, TabIntoASortGroupLandsOnItsCheckedButton) {
    Show();
    // Puts the focus on the named control, presses Tab once and returns the name of the control
    // reached, or an empty string if nothing has the focus.
    const auto tabFrom = [this](const char* name) {
        Widget(name)->setFocus();
        Key(Qt::Key_Tab);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    EXPECT_EQ(tabFrom("b_Filename"), QStringLiteral("rb_SectionsAlpha"));
    EXPECT_EQ(tabFrom("rb_SectionsAlpha"), QStringLiteral("rb_ItemsAlpha"));
    // Modes set from code must move the Tab stop of their group as clicks do.
    FWindow->SetSortSections(0);
    FWindow->SetSortItems(2);
    EXPECT_EQ(tabFrom("b_Filename"), QStringLiteral("rb_SectionsUnsorted"));
    EXPECT_EQ(tabFrom("rb_SectionsUnsorted"), QStringLiteral("rb_ItemsByTemplate"));
    // Space on the button Tab landed on changes nothing.
    Key(Qt::Key_Space);
    EXPECT_TRUE(Radio("rb_ItemsByTemplate")->isChecked());
    Click("rb_SectionsByTemplate");
    EXPECT_EQ(tabFrom("b_Filename"), QStringLiteral("rb_SectionsByTemplate"));
    // The arrow keys choose within the group, and Tab comes back to the choice.
    Key(Qt::Key_Up);
    EXPECT_TRUE(Radio("rb_SectionsAlpha")->isChecked());
    EXPECT_EQ(tabFrom("b_Filename"), QStringLiteral("rb_SectionsAlpha"));
}

TEST_F(MainWindow, TheTemplateDialogStartsInTheSourcesFolder) {
    // A folder of its own for the source, so that it differs from the folder of the template used
    // further down.
    const QString folder = FDir.File(QStringLiteral("sources"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = FDir.Write(QStringLiteral("sources/s.ini"), Source);
    Show();
    FWindow->SetSrcFile(source);
    QString title, startFolder, startName;
    SeeDialog(title, &startFolder, &startName);
    Click("b_Template");
    EXPECT_EQ(title, QStringLiteral("Select template file"));
    EXPECT_EQ(startFolder, QFileInfo(folder).canonicalFilePath());
    // No template is named yet, so only the folder is suggested and the name stays empty.
    EXPECT_EQ(startName, QString());
    // A template named already starts where it is.
    Edit("ed_Template")->setText(FTemplate);
    SeeDialog(title, &startFolder, &startName);
    Click("b_Template");
    EXPECT_EQ(startFolder, QFileInfo(FDir.Path()).canonicalFilePath());
    EXPECT_EQ(startName, QStringLiteral("template.ini"));
}

// A long text is in the views at once, as far as their scroll bars reach,
// and a change of mode shows the new preview at once.
TEST_F(MainWindow, LongTextsAreInTheViewsAtOnce) {
    QByteArray bytes;
    QStringList unsorted;
    // The names run down from 30000 to 1, so that the alphabetical order differs from that of the
    // source. Each section has four lines in the source and five in the preview: header, note, a,
    // k and an empty line.
    for (int s = 0; s < 30000; ++s) {
        const QByteArray name = QByteArray::number(30000 - s);
        bytes += "[" + name + "]\r\nk=" + name + "\r\n; note\r\na=1\r\n";
        // The items are still sorted alphabetically: a moves before k and takes along the note
        // that stands above it.
        unsorted << "[" + name + "]"
                 << "; note"
                 << "a=1"
                 << "k=" + name << "";
    }
    const QString source = FDir.Write(QStringLiteral("long.ini"), bytes);
    Show();
    FWindow->SetSrcFile(source);
    Click("rb_SectionsUnsorted");
    EXPECT_EQ(View("m_Preview"), unsorted.join('\n'));
    const TLineView* preview = LineView("m_Preview");
    // The highest position is the one that shows the last page: 150000 lines less those visible at
    // a time. A view that was still filling would have a smaller range.
    EXPECT_EQ(preview->verticalScrollBar()->maximum(),
              unsorted.size() - preview->VisibleLineCount());
    EXPECT_EQ(LineView("m_Original")->LineCount(), 4 * 30000);
    Click("rb_SectionsAlpha");
    // The name 1 is the beginning of names such as 10 and 10000 and sorts before them, so the last
    // section of the source comes first.
    EXPECT_EQ(preview->Line(0), QStringLiteral("[1]"));
    // Sorting moves the sections and neither adds nor loses lines.
    EXPECT_EQ(preview->LineCount(), unsorted.size());
}

} // namespace
