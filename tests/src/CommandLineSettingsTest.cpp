/*
 * Checks how command-line options and .editorconfig values combine into one TFormatSettings, and
 * in which order invalid values are reported. Argument lists are parsed into a
 * TCommandLineSettings, which is then asked in two ways: For gives the finished settings or
 * raises, StepsFor gives the intermediate states, the end state and a failure kept for later. The
 * fixture supplies a folder with its own .editorconfig and the expected settings to compare with.
 * The last test goes further and runs the formatter itself, comparing the bytes written or the
 * exception raised by both ways of applying the options.
 */
#include "src/u_CommandLineSettings.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "platform/os/CommandLine.h"
#include "src/u_FormatterModes.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>

// Readable settings in test failures.
void PrintTo(const TFormatSettings& s, std::ostream* os) {
    *os << "template \"" << s.TemplateFile.toStdString() << "\", modes " << int(s.SectionMode)
        << int(s.ItemMode) << ", line breaks " << int(s.LineBreaks) << ", continuations "
        << int(s.Continuations) << ", check " << s.CheckOutput << ", workers " << s.SortWorkers
        << ", standard input \"" << s.StandardInputName.toStdString() << '"';
}

namespace {

// A command line parsed with the options the program reads its settings from.
std::unique_ptr<TGetOpt> Parsed(const QStringList& arguments) {
    auto getOpt = std::make_unique<TGetOpt>();
    // These options carry a value, as in --SortItems=no; those of the next loop are bare switches.
    // An option a test passes has to be registered here before Parse sees it.
    for (const char* name :
         {"SortSections", "SortItems", "template", "Continuations", "LineBreaks", "stdin-filepath"})
        getOpt->RegisterOption(QLatin1String(name), QString(), true);
    for (const char* name : {"fast", "no-editorconfig"})
        getOpt->RegisterOption(QLatin1String(name), QString(), false);
    getOpt->RegisterParam(QStringLiteral("SrcFile"), QString(), 0, -1);
    // The leading "prog" fills the place of the program's name, so the first real argument is not
    // taken for it.
    getOpt->Parse(BuildCommandLine(QStringList{QStringLiteral("prog")} + arguments));
    return getOpt;
}

TCommandLineSettings OptionsOf(const QStringList& arguments) {
    // The parser lives only until this return statement ends, so TCommandLineSettings has to take
    // what it needs from it while it is constructed.
    return TCommandLineSettings(*Parsed(arguments));
}

// The class of what call raises; empty when it raises nothing.
template <typename TCall>
QString FailureOf(TCall call) {
    // Only the program's own Exception family is turned into a name; anything else escapes and
    // fails the test under its own type.
    try {
        call();
    } catch (const Exception& e) {
        return e.ClassName();
    }
    return QString();
}

// Each test gets a fresh folder in which a.ini is covered by an .editorconfig. Configured and
// Defaults are the two starting points for expected settings: with that file applied and without
// it.
class CommandLineSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // "root = true" ends the search here, so an .editorconfig in a folder above cannot change
        // the results. Both sort modes and the continuations differ from the defaults, so a key
        // that is not applied shows up in the comparison.
        Dir.Write(QStringLiteral(".editorconfig"), "root = true\n[*.ini]\nend_of_line = lf\n"
                                                   "ini_sort_sections = no\n"
                                                   "ini_sort_items = template\n"
                                                   "ini_template = t.ini\n"
                                                   "ini_continuations = none\n");
        File = Dir.Write(QStringLiteral("a.ini"), "[a]\n");
    }
    // The settings the .editorconfig gives a.ini.
    TFormatSettings Configured() const {
        TFormatSettings settings = Defaults();
        settings.LineBreaks = lbmLf;
        settings.SectionMode = ismUnsorted;
        settings.ItemMode = ismTemplate;
        // The .editorconfig names the template just "t.ini"; the settings are expected to hold it
        // as an absolute path in the folder of that .editorconfig. No t.ini is written, so
        // building the settings must not depend on the template being there.
        settings.TemplateFile = QFileInfo(Dir.File(QStringLiteral("t.ini"))).absoluteFilePath();
        settings.Continuations = TContinuations::None;
        return settings;
    }
    static TFormatSettings Defaults() {
        TFormatSettings settings;
        // The worker count is expected to be filled in even when no option is given, so the
        // expected value comes from the same function instead of a fixed number.
        settings.SortWorkers = TDovUvavOdovaveva::SortWorkersAvailable();
        return settings;
    }

    TempDir Dir;
    QString File;
};

// Command line and .editorconfig: the options win, each on its own.
TEST_F(CommandLineSettings, AreTheOptionsOverWhatTheEditorConfigGives) {
    struct TCase {
        QStringList Arguments;
        QString FileName; // "<file>": a.ini
        // Turns the starting settings into the expected ones; left empty where the row expects
        // them unchanged.
        std::function<void(TFormatSettings&)> Change;
        // Selects the starting point: true for Configured(), false for Defaults().
        bool Configured = true;
    };
    const QString other = Dir.File(QStringLiteral("other.ini"));
    const QList<TCase> cases = {
        {{}, QString(), {}, false},
        {{}, "<file>", {}},
        {{"--SortSections=alpha"}, "<file>", [](auto& s) { s.SectionMode = ismAlpha; }},
        {{"--SortItems=NO"}, "<file>", [](auto& s) { s.ItemMode = ismUnsorted; }},
        {{"--template=" + other}, "<file>", [&](auto& s) { s.TemplateFile = other; }},
        {{"--LineBreaks=source"}, "<file>", [](auto& s) { s.LineBreaks = lbmSource; }},
        {{"--Continuations=indent"},
         "<file>",
         [](auto& s) { s.Continuations = TContinuations::Indent; }},
        {{"--fast"}, "<file>", [](auto& s) { s.CheckOutput = false; }},
        {{"--no-editorconfig", "--SortItems=no"},
         "<file>",
         [](auto& s) { s.ItemMode = ismUnsorted; },
         false},
        // Standard input takes the settings of the file it stands for.
        {{}, "-", {}, false},
        {{"--stdin-filepath=<file>"}, "-", [&](auto& s) { s.StandardInputName = File; }},
    };
    for (const TCase& row : cases) {
        QStringList arguments = row.Arguments;
        arguments.replaceInStrings(QStringLiteral("<file>"), File);
        const QString fileName = row.FileName == QLatin1String("<file>") ? File : row.FileName;
        TFormatSettings expected = row.Configured ? Configured() : Defaults();
        // Calling an empty std::function would throw std::bad_function_call.
        if (row.Change)
            row.Change(expected);
        const QString what = arguments.join(u' ') + QStringLiteral(" for ") + fileName;
        EXPECT_EQ(OptionsOf(arguments).For(fileName), expected) << what.toStdString();
        // In the window's steps every option ends the same.
        if (!IsStandardStream(fileName)) {
            EXPECT_EQ(OptionsOf(arguments).StepsFor(fileName).Settings, expected)
                << what.toStdString();
        }
    }
}

// The file-list modes check every value first, the .editorconfig's first;
// the window's steps meet the line breaks before the source is read and the
// other values in the order a user would choose them.
TEST_F(CommandLineSettings, RaiseTheFirstInvalidValueInTheOrderOfTheirRoad) {
    QDir(Dir.Path()).mkdir(QStringLiteral("bad"));
    // Its own "root = true" keeps the valid values of the fixture's .editorconfig, one folder up,
    // out of b.ini's settings; "maybe" is no sort value.
    Dir.Write(QStringLiteral("bad/.editorconfig"), "root = true\n[*]\nini_sort_items = maybe\n");
    const QString bad = Dir.Write(QStringLiteral("bad/b.ini"), "[b]\n");
    struct TCase {
        QStringList Arguments;
        QString FileName;
        // The exception class For raises, the one StepsFor itself raises, and the one StepsFor
        // returns in Failure. An empty string expects none.
        QString ForRaises;
        QString StepsRaise;
        QString StepsKeep;
    };
    // In the first row For meets the sort value "x" before the line breaks "cr", while StepsFor
    // raises for "cr" at once and so returns no kept failure. In the second, For reports the sort
    // value but the steps keep the continuations' failure, because continuations come first there.
    const QList<TCase> cases = {
        {{"--LineBreaks=cr", "--SortItems=x"}, File, "EInvalidSortValue", "EInvalidLineBreaks", {}},
        {{"--Continuations=x", "--SortSections=x"},
         File,
         "EInvalidSortValue",
         {},
         "EInvalidContinuations"},
        {{"--SortItems=x", "--SortSections=x"}, File, "EInvalidSortValue", {}, "EInvalidSortValue"},
        {{"--Continuations=x"}, File, "EInvalidContinuations", {}, "EInvalidContinuations"},
        {{"--Continuations=x"}, bad, "EEditorConfig", "EEditorConfig", {}},
        {{"--LineBreaks=cr"}, bad, "EEditorConfig", "EInvalidLineBreaks", {}},
        {{"--no-editorconfig"}, bad, {}, {}, {}},
    };
    for (const TCase& row : cases) {
        const TCommandLineSettings options = OptionsOf(row.Arguments);
        const std::string what = row.Arguments.join(u' ').toStdString();
        EXPECT_EQ(FailureOf([&] { options.For(row.FileName); }), row.ForRaises) << what;
        // Stays as constructed when StepsFor raises, so the check of the kept failure below then
        // finds none.
        TOptionSteps steps;
        EXPECT_EQ(FailureOf([&] { steps = options.StepsFor(row.FileName); }), row.StepsRaise)
            << what;
        EXPECT_EQ(FailureOf([&] {
                      if (steps.Failure)
                          std::rethrow_exception(steps.Failure);
                  }),
                  row.StepsKeep)
            << what;
    }
}

// Each change of the continuations or of a mode is a step; the template
// comes in before the section mode.
TEST_F(CommandLineSettings, StepThroughEachChangeInTheOrderAUserMakesThem) {
    const QString templ = Dir.File(QStringLiteral("t.ini"));
    // Writes each step as continuations, section mode, item mode and template: "none 02 t" means
    // no continuations, unsorted sections, items by template, and a template set. The empty file
    // name leaves the defaults as the starting point.
    const auto steps = [&](const QStringList& arguments) {
        QStringList shown;
        for (const TFormatSettings& s : OptionsOf(arguments).StepsFor(QString()).Changes)
            shown.append(QStringLiteral("%1 %2%3 %4")
                             .arg(s.Continuations == TContinuations::None ? "none" : "indent")
                             .arg(int(s.SectionMode))
                             .arg(int(s.ItemMode))
                             .arg(s.TemplateFile.isEmpty() ? "-" : "t"));
        return shown;
    };
    const QString withTemplate = "--template=" + templ;
    EXPECT_EQ(steps(QStringList()), QStringList());
    // Alphabetical and indent are the defaults already, and a template without a change of mode is
    // no step of its own.
    EXPECT_EQ(steps({withTemplate, "--SortSections=alpha", "--Continuations=indent"}),
              QStringList());
    // Three changes from "indent 11 -": continuations first, still without the template; then
    // sections from 1 to 0, where the template appears; then items from 1 to 2.
    EXPECT_EQ(
        steps({"--Continuations=none", withTemplate, "--SortSections=no", "--SortItems=template"}),
        (QStringList{"none 11 -", "none 01 t", "none 02 t"}));
    // The template has come in by the time the item mode changes, though it stands later on the
    // command line.
    EXPECT_EQ(steps({"--SortItems=no", withTemplate}), (QStringList{"indent 10 t"}));
    // A step after an invalid value is never reached.
    EXPECT_EQ(steps({"--SortSections=no", "--SortItems=bogus", "--Continuations=none"}),
              (QStringList{"none 11 -", "none 01 -"}));
    // The section value is met before the item value, so the valid --SortItems=no makes no step
    // either.
    EXPECT_EQ(steps({"--SortSections=bogus", "--SortItems=no", "--Continuations=none"}),
              (QStringList{"none 11 -"}));
}

// Random command lines over good, malformed and missing files: the settings
// taken whole end as the options taken one at a time, each change of a mode
// or of the continuations running at once, do: the same first failure, or
// the same file written.
TEST_F(CommandLineSettings, TakenWholeEndAsTheOptionsTakenOneAtATime) {
    // "[b] ;" is malformed because a header has to end in "]". Dir.File only names a path, so
    // missing.ini never exists.
    const QStringList sources = {Dir.Write("good.ini", "[b]\ny=2\nx=1\n[a]\nz=3\n"),
                                 Dir.Write("bad.ini", "[a]\n[b] ;\n"), Dir.File("missing.ini")};
    const QStringList templates = {Dir.Write("tpl.ini", "[a]\nz=\n[b]\nx=\n"),
                                   Dir.Write("badtpl.ini", "[t]\nx\n[u] x\n"),
                                   Dir.File("missing-tpl.ini")};
    const QStringList sortValues = {"no", "alpha", "template", "bogus"};
    const QStringList continuations = {"indent", "none", "bogus"};
    const QString dest = Dir.File("dest.ini");
    // The fixed seed repeats the same rounds with a given standard library; the distribution's
    // results may differ between libraries.
    std::mt19937 random(17);
    const auto pick = [&random](int to) {
        return std::uniform_int_distribution<int>(0, to)(random);
    };
    // What a run ended with.
    const auto outcome = [&](const auto& run) {
        // Without this, a file left by the previous run could pass for the output of this one.
        QFile::remove(dest);
        try {
            if (!run())
                return QString("nothing written") + (QFile::exists(dest) ? ": a file" : "");
            return "written " + QString::fromLatin1(ReadBytes(dest).toHex());
        } catch (const Exception& e) {
            // The message is compared along with the class, so both ways must fail with the same
            // words.
            return e.ClassName() + ": " + e.Message();
        }
    };
    for (int round = 0; round < 300; ++round) {
        const QString source = sources[pick(2)];
        // Absent or one of the values, for each option.
        const int cont = pick(3) - 1;
        const int templ = pick(3) - 1;
        const int sections = pick(4) - 1;
        const int items = pick(4) - 1;
        // The other run reads no .editorconfig, so the one in the fixture's folder has to stay out
        // of this one as well.
        QStringList arguments = {"--no-editorconfig"};
        if (cont >= 0)
            arguments << "--Continuations=" + continuations[cont];
        if (templ >= 0)
            arguments << "--template=" + templates[templ];
        if (sections >= 0)
            arguments << "--SortSections=" + sortValues[sections];
        if (items >= 0)
            arguments << "--SortItems=" + sortValues[items];
        // The order of the calls decides which failure comes first: a missing source raises in
        // SetSrcFile before a bogus option is looked at. Values are converted just before they are
        // set for the same reason, so a bogus item value is reported only after the section mode
        // had its turn.
        const QString inTurn = outcome([&] {
            TFormattingRun run;
            run.SetSrcFile(source);
            if (cont >= 0)
                run.SetContinuations(ContinuationsValue(continuations[cont]));
            if (templ >= 0)
                run.SetTemplate(templates[templ]);
            if (sections >= 0) {
                const int idx = SortValueIndex("SortSections", sortValues[sections]);
                // This index stands for a value that selects no mode, so the setter is not called
                // with it.
                if (idx != kSortNoChange)
                    run.SetSortSections(idx);
            }
            if (items >= 0) {
                const int idx = SortValueIndex("SortItems", sortValues[items]);
                if (idx != kSortNoChange)
                    run.SetSortItems(idx);
            }
            // Returns false when a mode needs a template and none is named, which outcome records
            // as "nothing written".
            return run.Execute(dest);
        });
        const QString whole = outcome([&] {
            TFormattingRun run;
            // Asking for the steps before the source is loaded does not change the first failure:
            // without line breaks or an .editorconfig in play, an invalid value is kept in the
            // steps instead of raised here, and a missing source still raises first.
            const TOptionSteps steps = OptionsOf(arguments).StepsFor(source);
            run.SetSrcFile(source);
            // Has to give false in the same cases as Execute above, or the two outcomes differ.
            if (!ComputeInTurn(run, steps))
                return false;
            run.SavePreviewTo(dest);
            return true;
        });
        // Stops at the first difference; the round, arguments and source printed are enough to
        // repeat it by hand.
        ASSERT_EQ(whole, inTurn) << "round " << round << ": "
                                 << (arguments.join(u' ') + u' ' + source).toStdString();
    }
}

} // namespace
