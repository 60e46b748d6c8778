/*
 * Checks how the formatter turns its command line into a batch run or a window, and what it prints
 * and returns when that fails. The first tests call the value parser and the file name unquoting
 * directly. The others share a fixture that sets up process-wide state, writes small INI files to
 * a temporary directory, and calls Main() with captured output. Batch tests then look at the exit
 * code, the error text and the destination file. Window tests must queue a timer callback before
 * the run, because Main() returns only after that callback has read the window and closed it.
 */
#include "src/u_DovUvavOdovavevaMain.h"

#include "libs/jxkit/src/u_jxLogging.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/toolkit/LineView.h"
#include "platform/toolkit/ModalDialogs.h"
#include "src/u_WindowPartWidgets.h"
#include "src/w_DovUvavOdovaveva.h"
#include "tests/libs/jxkit/src/main/OutputCapture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <functional>
#include <optional>

#include <unistd.h>

namespace {

struct TSortValueCase {
    const char* Value;
    int Index;
};

class SortValues : public ::testing::TestWithParam<TSortValueCase> {};

// Both option names must give the same index for a value; the name matters only for the error text
// tested below.
TEST_P(SortValues, MapToTheWindowsIndexIgnoringTheCaseOfAsciiLetters) {
    for (const char* option : {"SortSections", "SortItems"})
        EXPECT_EQ(SortValueIndex(QLatin1String(option), QLatin1String(GetParam().Value)),
                  GetParam().Index);
}

// Serves as test name suffix and as printed value. GoogleTest accepts only letters, digits and
// underscores in such a suffix and needs each one to be unique, so new values must fit that.
std::string NameOf(const TSortValueCase& c) {
    return c.Value;
}

// GoogleTest finds this overload by argument-dependent lookup and shows the text in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const TSortValueCase& c, std::ostream* os) {
    *os << NameOf(c);
}

INSTANTIATE_TEST_SUITE_P(Values, SortValues,
                         ::testing::Values(TSortValueCase{"no", 0}, TSortValueCase{"NO", 0},
                                           TSortValueCase{"template", 2},
                                           TSortValueCase{"Template", 2},
                                           TSortValueCase{"alpha", -1},
                                           TSortValueCase{"ALPHA", -1}),
                         [](const auto& info) { return NameOf(info.param); });

TEST(SortValueErrors, NameTheValueAndTheOption) {
    // A value has to match as a whole: the empty string is rejected, "alphabetical" does not pass
    // as "alpha", and the leading space in " no" is not trimmed.
    for (const char* value : {"none", "", "alphabetical", " no"}) {
        try {
            SortValueIndex(QStringLiteral("SortSections"), QLatin1String(value));
            // Reached only if nothing was thrown. The failure is non-fatal, so the loop goes on to
            // the remaining values.
            ADD_FAILURE() << value;
        } catch (const EInvalidSortValue& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid value \"") + QLatin1String(value) +
                                       QStringLiteral("\" for option SortSections, must be one of "
                                                      "\"no\", \"alpha\" or \"template\""));
        }
    }
    // The other option shows that the name in the message comes from the argument.
    try {
        SortValueIndex(QStringLiteral("SortItems"), QStringLiteral("none"));
        ADD_FAILURE();
    } catch (const EInvalidSortValue& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Invalid value \"none\" for option SortItems, must be "
                                 "one of \"no\", \"alpha\" or \"template\""));
    }
}

TEST(CommandLineFileNames, LoseTheirQuotes) {
    EXPECT_EQ(FileNameFromCommandLine(QStringLiteral("\"/tmp/my file.ini\"")),
              QStringLiteral("/tmp/my file.ini"));
    // Quotes go wherever they stand, not just as a pair around the whole name: /tmp/"my file".ini
    // becomes /tmp/my file.ini.
    EXPECT_EQ(FileNameFromCommandLine(QStringLiteral("/tmp/\"my file\".ini")),
              QStringLiteral("/tmp/my file.ini"));
    EXPECT_EQ(FileNameFromCommandLine(QStringLiteral("plain.ini")), QStringLiteral("plain.ini"));
}

// Runs the formatter's main as the program does, in a console.
class FormatterMain : public ::testing::Test {
protected:
    // What is set here belongs to the process and not to the fixture object, so each setting needs
    // its counterpart in TearDown or it leaks into later tests.
    void SetUp() override {
        AppMainClass = MainObjectClass<TDovUvavOdovavevaMain>;
        // The window part runs in the test's own process and application.
        SetWindowPart(&LinkedWindowPart());
        SetFrameDialogs([]() -> IjxFrameDialogs& { return WindowPart().Dialogs(); });
        SetConsoleProgram(true);
        SetRefuseUnansweredModals(true);
        // qgetenv gives an empty array both for an unset and for an empty variable; this flag
        // keeps the two apart for TearDown.
        FHadDisplay = qEnvironmentVariableIsSet("DISPLAY");
        FDisplay = qgetenv("DISPLAY");
        // Sections and items both stand in reverse alphabetical order, so sorted and unsorted
        // results differ visibly.
        FSource = FDir.Write(QStringLiteral("source.ini"), "[b]\r\ny=2\r\nx=1\r\n[a]\r\nz=3\r\n");
        // Lists b before a, so ordering sections by template gives a different result from
        // ordering them alphabetically.
        FTemplate = FDir.Write(QStringLiteral("template.ini"), "[b]\r\n[a]\r\nz=\r\n");
        // Only the path is prepared. Tests of failing runs rely on the file not being there yet.
        FDest = FDir.File(QStringLiteral("dest.ini"));
    }
    void TearDown() override {
        AppMainClass = MainObjectClass<TDefaultMain>;
        SetWindowPart(nullptr);
        SetFrameDialogs(nullptr);
        SetConsoleProgram(std::nullopt);
        SetRefuseUnansweredModals(false);
        SetGlobalLogger(nullptr);
        SetDisplayAvailable(std::nullopt);
        if (FHadDisplay)
            qputenv("DISPLAY", FDisplay);
        else
            qunsetenv("DISPLAY");
    }

    // Each call replaces FOut and FErr, so a test with several runs has to check the text of one
    // before starting the next.
    int Run(const QStringList& arguments) {
        // The program name takes the first place, as in a real command line, so the arguments
        // under test start at the second.
        SetProcessCommandLine(BuildCommandLine(QStringList{QStringLiteral("prog")} + arguments));
        OutputCapture out(STDOUT_FILENO);
        OutputCapture err(STDERR_FILENO);
        const int result = Main();
        FOut = out.Text();
        FErr = err.Text();
        return result;
    }

    TempDir FDir;
    QString FSource;
    QString FTemplate;
    QString FDest;
    QString FOut;
    QString FErr;
    bool FHadDisplay = false;
    QByteArray FDisplay;
};

TEST_F(FormatterMain, WithADestinationFormatsWritesAndEndsWithZero) {
    EXPECT_EQ(Run({QStringLiteral("--SortSections=template"),
                   QStringLiteral("--template=") + FTemplate, FSource, FDest}),
              0);
    // The template keeps b before a, while the items fall back to alphabetical order because no
    // item option is given: y=2, x=1 becomes x=1, y=2. An empty line follows each section, the
    // last one included.
    EXPECT_EQ(ReadBytes(FDest), QByteArray("[b]\r\nx=1\r\ny=2\r\n\r\n[a]\r\nz=3\r\n\r\n"));
    EXPECT_EQ(FErr, QString());
    EXPECT_EQ(UnansweredModalCount(), 0);
}

TEST_F(FormatterMain, AnInvalidValueEndsWithOneAndWritesNothing) {
    EXPECT_EQ(Run({QStringLiteral("--SortItems=none"), FSource, FDest}), 1);
    EXPECT_EQ(FErr,
              QStringLiteral("Exception: Invalid value \"none\" for option SortItems, must be "
                             "one of \"no\", \"alpha\" or \"template\" (EInvalidSortValue)\n"));
    EXPECT_FALSE(QFileInfo::exists(FDest));
}

// The change of the section mode formats before the item value is read, and
// that fails first.
TEST_F(FormatterMain, AFailingModeChangeComesBeforeAnInvalidValueAfterIt) {
    const QString missing = FDir.File(QStringLiteral("missing.ini"));
    EXPECT_EQ(
        Run({QStringLiteral("--SortSections=template"), QStringLiteral("--template=") + missing,
             QStringLiteral("--SortItems=bogus"), FSource, FDest}),
        1);
    EXPECT_EQ(FErr, QStringLiteral("Exception: Cannot open file \"") + missing +
                        QStringLiteral("\". No such file or directory (EFOpenError)\n"));
    EXPECT_FALSE(QFileInfo::exists(FDest));

    // Leaving the sections unsorted needs no template, so the first change succeeds and the bad
    // item value is now what ends the run.
    EXPECT_EQ(Run({QStringLiteral("--SortSections=no"), QStringLiteral("--SortItems=bogus"),
                   FSource, FDest}),
              1);
    EXPECT_TRUE(FErr.endsWith(QStringLiteral("(EInvalidSortValue)\n"))) << FErr.toStdString();
}

// Sections unsorted formats with alphabetical items, which fails on the
// source; the template, malformed too, is only parsed for the items after it.
TEST_F(FormatterMain, TheFirstModeChangeFailsOnTheSourceBeforeTheTemplateIsNeeded) {
    const QString source = FDir.Write(QStringLiteral("bad.ini"), "[a]\r\n[b] ;\r\n");
    const QString templ = FDir.Write(QStringLiteral("badtpl.ini"), "[t] ;\r\n");
    EXPECT_EQ(Run({QStringLiteral("--SortSections=no"), QStringLiteral("--SortItems=template"),
                   QStringLiteral("--template=") + templ, source, FDest}),
              1);
    EXPECT_TRUE(
        FErr.contains(QStringLiteral("in file \"") + source + QStringLiteral("\" at line 2")))
        << FErr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FDest));
}

TEST_F(FormatterMain, ByTemplateWithoutTemplateReportsThatNothingWasWritten) {
    EXPECT_EQ(Run({QStringLiteral("--SortItems=template"), FSource, FDest}), 1);
    EXPECT_EQ(FErr, QStringLiteral("Exception: Nothing written to \"") + FDest +
                        QStringLiteral("\": sorting by template needs a template file "
                                       "(--template=<file>) (EMissingTemplate)\n"));
    EXPECT_FALSE(QFileInfo::exists(FDest));
}

TEST_F(FormatterMain, WithoutADisplayTheWindowIsRefused) {
    SetDisplayAvailable(false);
    qunsetenv("DISPLAY");
    // The fixture restores only DISPLAY, so this test keeps and puts back the Wayland variable
    // itself.
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(Run({FSource}), 1);
    EXPECT_EQ(FErr, QStringLiteral("Exception: No display to show the window on (neither DISPLAY "
                                   "nor WAYLAND_DISPLAY is set). Give a destination file to format "
                                   "in batch. (ENoDisplay)\n"));
    // A display named but not to be opened is named in the message.
    qputenv("DISPLAY", ":stale");
    EXPECT_EQ(Run({FSource}), 1);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
    // The text quotes the environment as the program sees it, so this expectation holds only when
    // the tests run with the offscreen platform.
    EXPECT_EQ(FErr, QStringLiteral("Exception: No display to show the window on: none can be "
                                   "opened (DISPLAY=\":stale\", WAYLAND_DISPLAY=\"\", "
                                   "QT_QPA_PLATFORM=\"offscreen\"). Give a destination file to "
                                   "format in batch. (ENoDisplay)\n"));
}

// What the window showed when the message loop ran it.
struct TShownWindow {
    // Stays false if the callback never met a visible main window, which tells that case from a
    // window with default settings.
    bool Visible = false;
    QString FileName;
    QString Original;
    QString Preview;
    bool SectionsUnsorted = false;
    bool ItemsAlpha = false;
    // Starts at -1 so that a value never read cannot pass for the first entry, index 0.
    int LineBreaks = -1;
};

// The lines of a view joined by "\n".
QString ViewText(const TLineView* view) {
    // The separator goes only between lines, so a trailing "\n" in an expected text means that the
    // view ends with an empty line.
    QStringList lines;
    for (qsizetype i = 0; i < view->LineCount(); ++i)
        lines.append(view->Line(i));
    return lines.join(u'\n');
}

// Reads the main window once the message loop shows it, after what first
// does in it, then closes it.
void CloseTheWindowWhenShown(TShownWindow& shown,
                             const std::function<void(QWidget* window)>& first = {}) {
    // A zero timer fires once the event loop runs, which is after this function has returned.
    // Hence first is captured by copy, while shown is a reference and must outlive the call to
    // Run.
    QTimer::singleShot(0, [&shown, first] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<Tf_DovUvavOdovaveva*>(window);
            if (!main || !main->isVisible())
                continue;
            // Runs before anything is read, so the values below reflect what it did.
            if (first)
                first(main);
            shown.Visible = true;
            // Controls are found by object name, so renaming one in the form means renaming it
            // here too.
            shown.FileName = main->findChild<QLineEdit*>(QStringLiteral("ed_Filename"))->text();
            shown.Original = ViewText(main->findChild<TLineView*>(QStringLiteral("m_Original")));
            shown.Preview = ViewText(main->findChild<TLineView*>(QStringLiteral("m_Preview")));
            shown.SectionsUnsorted =
                main->findChild<QRadioButton*>(QStringLiteral("rb_SectionsUnsorted"))->isChecked();
            shown.ItemsAlpha =
                main->findChild<QRadioButton*>(QStringLiteral("rb_ItemsAlpha"))->isChecked();
            shown.LineBreaks =
                main->findChild<QComboBox*>(QStringLiteral("cb_LineBreaks"))->currentIndex();
            // Comes last because closing the window lets the message loop end and Run return.
            main->findChild<QPushButton*>(QStringLiteral("b_Close"))->click();
        }
    });
}

TEST_F(FormatterMain, WithoutDestinationTheWindowRunsUntilClosed) {
    SetDisplayAvailable(true);
    TShownWindow shown;
    CloseTheWindowWhenShown(shown);
    EXPECT_EQ(Run({FSource}), 0);
    EXPECT_TRUE(shown.Visible);
    EXPECT_EQ(shown.FileName, FSource);
    EXPECT_EQ(shown.Original, QStringLiteral("[b]\ny=2\nx=1\n[a]\nz=3"));
    // With no sort option given, the source is loaded but no preview is made yet.
    EXPECT_EQ(shown.Preview, QString());
    EXPECT_FALSE(shown.SectionsUnsorted);
    EXPECT_TRUE(shown.ItemsAlpha);
}

TEST_F(FormatterMain, TheWindowOpensPresetFromTheCommandLine) {
    SetDisplayAvailable(true);
    TShownWindow shown;
    CloseTheWindowWhenShown(shown);
    EXPECT_EQ(
        Run({QStringLiteral("--SortSections=NO"), QStringLiteral("--SortItems=alpha"), FSource}),
        0);
    EXPECT_TRUE(shown.Visible);
    EXPECT_TRUE(shown.SectionsUnsorted);
    EXPECT_TRUE(shown.ItemsAlpha);
    // Sections keep the order b, a, while x=1 moves before y=2 within b.
    EXPECT_EQ(shown.Preview, QStringLiteral("[b]\nx=1\ny=2\n\n[a]\nz=3\n"));
}

// The source's .editorconfig presets what the command line leaves open.
TEST_F(FormatterMain, TheWindowOpensPresetFromTheSourcesEditorConfig) {
    SetDisplayAvailable(true);
    // In EditorConfig, root = true stops the search in parent directories, so settings files above
    // the temporary directory have no effect.
    FDir.Write(QStringLiteral(".editorconfig"),
               "root = true\n[*.ini]\nini_sort_sections = no\nini_sort_items = no\n");
    TShownWindow shown;
    CloseTheWindowWhenShown(shown);
    EXPECT_EQ(Run({FSource}), 0);
    EXPECT_TRUE(shown.SectionsUnsorted);
    EXPECT_FALSE(shown.ItemsAlpha);
    EXPECT_EQ(shown.Preview, QStringLiteral("[b]\ny=2\nx=1\n\n[a]\nz=3\n"));

    // The item option outranks ini_sort_items = no, while the section setting still comes from the
    // file.
    TShownWindow overridden;
    CloseTheWindowWhenShown(overridden);
    EXPECT_EQ(Run({QStringLiteral("--SortItems=alpha"), FSource}), 0);
    EXPECT_TRUE(overridden.SectionsUnsorted);
    EXPECT_TRUE(overridden.ItemsAlpha);
}

// A source opened in the window takes what its .editorconfig sets under the
// options, as one given at start does; what neither sets stays as it was.
TEST_F(FormatterMain, ASourceOpenedInTheWindowTakesItsEditorConfigSettings) {
    SetDisplayAvailable(true);
    // Settings in the subdirectory apply to other.ini but not to FSource in the directory above,
    // so they take effect only when other.ini is opened.
    ASSERT_TRUE(QDir(FDir.Path()).mkdir(QStringLiteral("sub")));
    FDir.Write(QStringLiteral("sub/.editorconfig"),
               "root = true\n[*.ini]\nini_sort_sections = no\nend_of_line = lf\n");
    const QString other =
        FDir.Write(QStringLiteral("sub/other.ini"), "[b]\r\ny=2\r\nx=1\r\n[a]\r\n");
    // Returns a callable that owns its copy of the file name. Setting the text does not emit
    // returnPressed, so the signal is sent by hand to act as the Enter key.
    const auto open = [](const QString& fileName) {
        return [fileName](QWidget* window) {
            auto* field = window->findChild<QLineEdit*>(QStringLiteral("ed_Filename"));
            field->setText(fileName);
            emit field->returnPressed();
        };
    };
    TShownWindow shown;
    CloseTheWindowWhenShown(shown, [&](QWidget* window) {
        // Neither the options nor the settings file mention items, so this choice has to survive
        // the opening: y=2 stays before x=1.
        window->findChild<QRadioButton*>(QStringLiteral("rb_ItemsUnsorted"))->click();
        open(other)(window);
    });
    EXPECT_EQ(Run({FSource}), 0);
    EXPECT_EQ(shown.FileName, other);
    EXPECT_TRUE(shown.SectionsUnsorted);
    EXPECT_FALSE(shown.ItemsAlpha);
    // Compares a combo box index with an enum value, so the order of the entries has to follow the
    // enum.
    EXPECT_EQ(shown.LineBreaks, int(lbmLf));
    EXPECT_EQ(shown.Preview, QStringLiteral("[b]\ny=2\nx=1\n\n[a]\n"));

    // The option alpha beats the file's no, which puts the empty section a first, but the line
    // break setting is still taken from the file.
    TShownWindow overridden;
    CloseTheWindowWhenShown(overridden, open(other));
    EXPECT_EQ(Run({QStringLiteral("--SortSections=alpha"), FSource}), 0);
    EXPECT_FALSE(overridden.SectionsUnsorted);
    EXPECT_EQ(overridden.LineBreaks, int(lbmLf));
    EXPECT_EQ(overridden.Preview, QStringLiteral("[a]\n\n[b]\nx=1\ny=2\n"));

    // Read again, the same source keeps what the user chose meanwhile.
    TShownWindow again;
    // The first opening sets the sections to unsorted and the click then changes them to
    // alphabetical. Applying the file's settings a second time would undo the click.
    CloseTheWindowWhenShown(again, [&](QWidget* window) {
        open(other)(window);
        window->findChild<QRadioButton*>(QStringLiteral("rb_SectionsAlpha"))->click();
        open(other)(window);
    });
    EXPECT_EQ(Run({FSource}), 0);
    EXPECT_FALSE(again.SectionsUnsorted);
}

// A destination is given, so this is a batch run; it fails on reading the source and leaves no
// destination file behind.
TEST_F(FormatterMain, AnUnreadableSourceEndsWithOne) {
    EXPECT_EQ(Run({FDir.File(QStringLiteral("missing.ini")), FDest}), 1);
    EXPECT_TRUE(FErr.startsWith(QStringLiteral("Exception: Cannot open file \"")))
        << FErr.toStdString();
    EXPECT_TRUE(FErr.endsWith(QStringLiteral("(EFOpenError)\n"))) << FErr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FDest));
}

} // namespace
