// The batch program with the texts of a German or French Linux desktop: files
// in the encodings editors write, names that are equal by the user's locale
// but not letter for letter, and every message in the user's language.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the program under the C, German and French locales and compares the bytes it writes and the
// messages it prints. Run() hands the locale name on to RunProgram, and Out() names the one
// destination in the test's own folder. Encodings and GermanMessages take their cases from the
// tables behind them; the remaining tests are single cases. Runs in a loop write to the same
// destination one after the other, so the exit code is checked before the bytes are.
const QString German = QStringLiteral("de_DE.UTF-8");

QString TextFixture(const QString& name) {
    return FixturePath(QStringLiteral("e2e/text/") + name);
}

class TextAndLanguage : public ::testing::Test {
protected:
    TRun Run(const QStringList& arguments, const QString& lang = QStringLiteral("C")) const {
        return RunProgram(arguments, FDir.Path(), FRuntime.Path(), lang);
    }
    QString Out() const { return FDir.File(QStringLiteral("out.ini")); }

    TempDir FDir;
    TempDir FRuntime;
};

// Both names are relative to the text fixtures. Several sources may share one expected file, since
// the same text in different encodings comes out alike.
struct TEncodingCase {
    const char* Source;
    const char* Expected;
};

class Encodings : public TextAndLanguage, public ::testing::WithParamInterface<TEncodingCase> {};

// UTF-8 and UTF-16 come out as UTF-8 without a mark, Windows-1252 as it came.
TEST_P(Encodings, TheOutputIsWrittenAsTheSourceWasRead) {
    // The bytes must be the same under both locales: the encoding follows from the source file,
    // not from the language set.
    for (const QString& lang : {QStringLiteral("C"), German}) {
        const TRun run = Run({TextFixture(QLatin1String(GetParam().Source)), Out()}, lang);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Err, QString());
        EXPECT_EQ(ReadBytes(Out()), ReadBytes(TextFixture(QLatin1String(GetParam().Expected))))
            << lang.toStdString();
    }
}

// The first four sources lead to the same file: UTF-8 without and with a mark and UTF-16 in both
// byte orders. Only the Windows-1252 source has a result of its own.
INSTANTIATE_TEST_SUITE_P(
    Sources, Encodings,
    ::testing::Values(TEncodingCase{"umlauts-utf8.ini", "expected-umlauts-utf8.ini"},
                      TEncodingCase{"umlauts-utf8-mark.ini", "expected-umlauts-utf8.ini"},
                      TEncodingCase{"umlauts-utf16le.ini", "expected-umlauts-utf8.ini"},
                      TEncodingCase{"umlauts-utf16be.ini", "expected-umlauts-utf8.ini"},
                      TEncodingCase{"umlauts-1252.ini", "expected-umlauts-1252.ini"}),
    [](const auto& info) {
        std::string name = QFileInfo(QLatin1String(info.param.Source)).baseName().toStdString();
        for (char& c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

TEST_F(TextAndLanguage, FormattingInPlaceKeepsWindows1252) {
    const QString file = FDir.File(QStringLiteral("legacy.ini"));
    QFile::copy(TextFixture(QStringLiteral("umlauts-1252.ini")), file);
    // The source is gone once the destination is written, so its encoding has to be kept from
    // reading until then. Written as UTF-8, an ä would take the bytes C3 A4 instead of the single
    // E4.
    const TRun run = Run({file, file});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(file), ReadBytes(TextFixture(QStringLiteral("expected-umlauts-1252.ini"))));
}

// The template names [straße] and [été] with decomposed accents; the source
// [STRASSE] and [ÉTÉ] precomposed. In the root rules (C) and in German alike.
TEST_F(TextAndLanguage, TemplateNamesMatchByTheLocaleIgnoringCase) {
    for (const QString& lang : {QStringLiteral("C"), German, QStringLiteral("fr_FR.UTF-8")}) {
        // A comparison of code units would not match the names: the decomposed été has five of
        // them, with U+0301 after each e, the precomposed ÉTÉ three. One expected file serves all
        // three locales, so the order may not depend on which is set.
        const TRun run =
            Run({QStringLiteral("--SortSections=template"),
                 QStringLiteral("--template=") + TextFixture(QStringLiteral("names-template.ini")),
                 TextFixture(QStringLiteral("names-source.ini")), Out()},
                lang);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(ReadBytes(Out()),
                  ReadBytes(TextFixture(QStringLiteral("expected-names-template.ini"))))
            << lang.toStdString();
    }
}

TEST_F(TextAndLanguage, TheStartupLogIsUtf8) {
    const QString source = FDir.File(QStringLiteral("Größe.ini"));
    QFile::copy(TextFixture(QStringLiteral("umlauts-utf8.ini")), source);
    const QString log = FDir.File(QStringLiteral("start.log"));
    const TRun run = Run({QStringLiteral("--StartupLog=") + log, source, Out()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The log is UTF-8 although this run uses the C locale: ö is C3 B6 and ß is C3 9F. The literal
    // is split after \x9F because the e that follows would be read as a further hex digit.
    EXPECT_TRUE(ReadBytes(log).contains("/Gr\xC3\xB6\xC3\x9F"
                                        "e.ini "))
        << ReadBytes(log).constData();
}

// The placeholders stand for paths that the table cannot hold: it is built when the tests are
// registered, before a test object with its FDir exists.
struct TMessageCase {
    const char* Name;
    QStringList Arguments;
    QString Message; // {e2e}: tests/fixtures/e2e, {out}: the destination
};

class GermanMessages : public TextAndLanguage,
                       public ::testing::WithParamInterface<TMessageCase> {};

TEST_P(GermanMessages, NameTheProblemInGerman) {
    // Used for the arguments and for the expected message, so both carry the same path. text is a
    // copy, which leaves the shared parameter as it is.
    const auto expand = [this](QString text) {
        return text.replace(QStringLiteral("{e2e}"), FixturePath(QStringLiteral("e2e")))
            .replace(QStringLiteral("{out}"), Out());
    };
    QStringList arguments;
    for (const QString& argument : GetParam().Arguments)
        arguments.append(expand(argument));
    const TRun run = Run(arguments, German);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, expand(GetParam().Message) + u'\n');
    EXPECT_FALSE(QFileInfo::exists(Out()));
}

// The class name in parentheses is not translated, and in HeaderInFileAtLine the assertion text
// stays English too; only the place is German. A mark separates the two NUL cases: without one the
// file may be UTF-16, with one the NUL is simply reported. The line numbers refer to the fixtures,
// so lines added there must be followed here.
INSTANTIATE_TEST_SUITE_P(
    Texts, GermanMessages,
    ::testing::Values(
        TMessageCase{"InvalidSortItemsValue",
                     {QStringLiteral("--SortItems=bogus"), QStringLiteral("{e2e}/source.ini"),
                      QStringLiteral("{out}")},
                     QStringLiteral("Exception: Ungültiger Wert \"bogus\" für Option SortItems, "
                                    "muss eines von \"no\", \"alpha\" oder \"template\" sein. "
                                    "(EInvalidSortValue)")},
        TMessageCase{"InvalidSortSectionsValue",
                     {QStringLiteral("--SortSections=bogus"), QStringLiteral("{e2e}/source.ini"),
                      QStringLiteral("{out}")},
                     QStringLiteral("Exception: Ungültiger Wert \"bogus\" für Option "
                                    "SortSections, muss eines von \"no\", \"alpha\" oder "
                                    "\"template\" sein. (EInvalidSortValue)")},
        TMessageCase{"NothingWrittenWithoutTemplate",
                     {QStringLiteral("--SortItems=template"), QStringLiteral("{e2e}/source.ini"),
                      QStringLiteral("{out}")},
                     QStringLiteral("Exception: Nichts nach \"{out}\" geschrieben: das Sortieren "
                                    "nach Vorlage braucht eine Vorlagen-Datei "
                                    "(--template=<Datei>) (EMissingTemplate)")},
        TMessageCase{"NoDisplay",
                     {QStringLiteral("{e2e}/source.ini")},
                     QStringLiteral("Exception: Keine Anzeige, auf der das Fenster erscheinen "
                                    "kann (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt). Geben "
                                    "Sie eine Ausgabe-Datei an, um ohne Fenster zu formatieren. "
                                    "(ENoDisplay)")},
        TMessageCase{"HeaderInFileAtLine",
                     {QStringLiteral("{e2e}/bad-header.ini"), QStringLiteral("{out}")},
                     QStringLiteral("Exception: String \"[Main] \" does not end in \"]\" "
                                    "(u_jxIniSections, line 56), in Datei "
                                    "\"{e2e}/bad-header.ini\" in Zeile 3 (EAssertionFailed)")},
        TMessageCase{
            "Utf16WithoutMark",
            {QStringLiteral("{e2e}/bad/utf16le-without-mark.ini"), QStringLiteral("{out}")},
            QStringLiteral("Exception: Die Datei \"{e2e}/bad/utf16le-without-mark.ini\" "
                           "enthält NUL-Zeichen (Zeile 1) und ist vielleicht UTF-16 ohne "
                           "Byte-Order-Mark. (EEncodingError)")},
        TMessageCase{"NulBehindAMark",
                     {QStringLiteral("{e2e}/bad/utf8-mark-nul.ini"), QStringLiteral("{out}")},
                     QStringLiteral("Exception: Die Datei \"{e2e}/bad/utf8-mark-nul.ini\" enthält "
                                    "ein NUL-Zeichen (Zeile 2). (EEncodingError)")},
        TMessageCase{"MarkedUtf8ThatIsNot",
                     {QStringLiteral("{e2e}/bad/utf8-invalid-byte.ini"), QStringLiteral("{out}")},
                     QStringLiteral("Exception: Die Datei \"{e2e}/bad/utf8-invalid-byte.ini\" ist "
                                    "als UTF-8 gekennzeichnet, ist aber kein gültiges UTF-8 "
                                    "(Zeile 3). (EEncodingError)")}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
