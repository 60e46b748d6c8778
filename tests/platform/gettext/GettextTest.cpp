/*
 * Checks how catalogs are found, refused and used. A lookup tries the carried catalogs, then the
 * domain's folder, then the installed folder, first with the full language code and then with its
 * first two letters. The tests write compiled catalogs into temporary folders standing for these
 * three places, select a language and compare the translations. A catalog that is damaged or not
 * in UTF-8 is reported and leaves texts as written, while a missing one is no problem at all. The
 * last tests cover the resource string domains and what else follows the language.
 */
#include "platform/gettext/Gettext.h"

#include "platform/os/ExecutablePath.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/RtlTexts.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kDomain = QStringLiteral("test");

// Points the three search places at empty temporary folders and collects reported problems, so
// that a test sees only the catalogs it writes itself.
class Catalogs : public ::testing::Test {
protected:
    void SetUp() override {
        Gettext::SetCarriedCatalogRoot(FCarried.Path());
        // Both folders are read before anything changes them: TearDown needs them, and one test
        // checks them as the defaults of the process.
        FSavedDefaultFolder = Gettext::DomainFolder(QStringLiteral("default"));
        FSavedInstalledFolder = Gettext::InstalledCatalogFolder();
        Gettext::BindTextDomain(kDomain, FFiles.Path());
        Gettext::SetInstalledCatalogFolder(FInstalled.Path());
        // Each problem becomes one string, title and message joined by a bar, so a test can check
        // the number of reports as well as their wording.
        Gettext::SetProblemReporter([this](const QString& title, const QString& message) {
            FReported << title + QLatin1Char('|') + message;
        });
    }

    // These settings belong to the process and would otherwise point to deleted folders in later
    // tests. The reporter must go too, because it holds a pointer to this fixture.
    void TearDown() override {
        Gettext::SetCarriedCatalogRoot(QStringLiteral(":/locale"));
        Gettext::BindTextDomain(QStringLiteral("default"), FSavedDefaultFolder);
        Gettext::SetInstalledCatalogFolder(FSavedInstalledFolder);
        Gettext::SetProblemReporter({});
        Gettext::UseLanguage(QStringLiteral("C"));
    }

    // Writes a catalog where the lookup expects it, such as root/de/LC_MESSAGES/test.mo, and
    // returns the path so that a test can look for it in a message.
    static QString Put(const TempDir& root, const QString& language, const QString& domain,
                       const QByteArray& mo) {
        const QString folder =
            root.Path() + QLatin1Char('/') + language + QStringLiteral("/LC_MESSAGES");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + domain + QStringLiteral(".mo");
        WriteBytes(path, mo);
        return path;
    }

    // Builds a catalog that translates only "Close". Tests pass a word naming the place or
    // language as its translation, so the result tells which catalog was used.
    static QByteArray Mo(const QString& translationOfClose,
                         const QString& charset = QStringLiteral("UTF-8")) {
        return CompilePo(PoText({QStringLiteral("Close"), translationOfClose}, charset));
    }

    TempDir FCarried;
    TempDir FFiles;
    TempDir FInstalled;
    QString FSavedDefaultFolder;
    QString FSavedInstalledFolder;
    QStringList FReported;
};

TEST_F(Catalogs, ACarriedCatalogBeatsAFileOfTheSamePath) {
    Put(FCarried, QStringLiteral("de"), kDomain, Mo(QStringLiteral("carried")));
    Put(FFiles, QStringLiteral("de"), kDomain, Mo(QStringLiteral("file")));
    Gettext::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("carried"));
}

TEST_F(Catalogs, AFileIsFoundWhenNoneIsCarried) {
    Put(FFiles, QStringLiteral("de"), kDomain, Mo(QStringLiteral("file")));
    Gettext::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("file"));
}

TEST_F(Catalogs, TheFullCodeFallsBackToItsFirstTwoLetters) {
    Put(FCarried, QStringLiteral("de"), kDomain, Mo(QStringLiteral("de")));
    // The encoding after the dot is dropped, which leaves de_DE. No catalog has that code, so the
    // one for "de" serves.
    Gettext::UseLanguage(QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(Gettext::CurrentLanguage(), QStringLiteral("de_DE"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("de"));
}

TEST_F(Catalogs, TheFullCodeIsSearchedEverywhereBeforeFallingBack) {
    // The carried place comes first in the order, yet it has only the shorter code. The exact
    // match in the later place wins.
    Put(FCarried, QStringLiteral("de"), kDomain, Mo(QStringLiteral("carried de")));
    Put(FFiles, QStringLiteral("de_AT"), kDomain, Mo(QStringLiteral("file de_AT")));
    Gettext::UseLanguage(QStringLiteral("de_AT"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("file de_AT"));
}

// The language codes of the catalogs in each place ("" none) and the place
// whose catalog translates.
struct PlaceCase {
    const char* language;
    const char* carried;
    const char* beside;
    const char* installed;
    const char* expected;
};

TEST_F(Catalogs, TheInstalledFolderIsSearchedAfterTheCarriedCatalogsAndTheDomainFolder) {
    // With it_IT, "it" carried and it_IT installed, the installed one wins, because the full code
    // is tried in every place first. With "it" in all places asked for, the order of the places
    // decides. The last row has no catalog, so "Close" comes back.
    const PlaceCase cases[] = {
        {"it", "", "", "it", "installed"},          {"it", "it", "", "it", "carried"},
        {"it", "", "it", "it", "beside"},           {"it_IT", "", "", "it", "installed"},
        {"it_IT", "it", "", "it_IT", "installed"},  {"it_IT", "", "it", "it_IT", "installed"},
        {"it_IT", "it_IT", "", "it_IT", "carried"}, {"it", "", "", "", "Close"},
    };
    for (const PlaceCase& c : cases) {
        // New folders for each row keep the catalogs of earlier rows out of the search.
        TempDir carried, beside, installed;
        const auto place = [](const TempDir& dir, const char* language, const char* name) {
            // An empty code means that this place has no catalog in this row, so nothing is
            // written.
            if (*language)
                Put(dir, QString::fromLatin1(language), kDomain, Mo(QString::fromLatin1(name)));
        };
        place(carried, c.carried, "carried");
        place(beside, c.beside, "beside");
        place(installed, c.installed, "installed");
        Gettext::SetCarriedCatalogRoot(carried.Path());
        Gettext::BindTextDomain(kDomain, beside.Path());
        Gettext::SetInstalledCatalogFolder(installed.Path());
        // The language is selected again after the folders have changed, so that each row is
        // looked up in its own places.
        Gettext::UseLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")),
                  QString::fromLatin1(c.expected))
            << c.language << ": carried '" << c.carried << "', beside '" << c.beside
            << "', installed '" << c.installed << "'";
    }
    // Places without a catalog are normal and must not be reported, not even in the row where none
    // is found.
    EXPECT_TRUE(FReported.isEmpty());
}

TEST_F(Catalogs, TheInstalledFolderServesEveryDomainAndNamesItsFileInProblems) {
    // This domain is never bound to a folder, which shows that the installed folder serves domains
    // without any setup.
    Put(FInstalled, QStringLiteral("it"), QStringLiteral("unbound"), Mo(QStringLiteral("Chiudi")));
    const QByteArray good = Mo(QStringLiteral("rotto"));
    // Cutting off the last three bytes leaves the file shorter than its own tables say, so it must
    // be refused.
    const QString damaged =
        Put(FInstalled, QStringLiteral("it"), kDomain, good.left(good.size() - 3));
    Gettext::UseLanguage(QStringLiteral("it_IT"));
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("unbound"), QStringLiteral("Close")),
              QStringLiteral("Chiudi"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    ASSERT_EQ(FReported.size(), 1);
    // The message has to name the file in the installed folder, since that is the one found.
    EXPECT_TRUE(FReported[0].contains(damaged)) << FReported[0].toStdString();
}

TEST_F(Catalogs, WithoutACatalogTextsStayAsWritten) {
    Put(FCarried, QStringLiteral("de"), kDomain, Mo(QStringLiteral("de")));
    Gettext::UseLanguage(QStringLiteral("es"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    // A domain that nobody has bound and that has no file behaves in the same way: the text comes
    // back and nothing is reported.
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("nodomain"), QStringLiteral("Close")),
              QStringLiteral("Close"));
    EXPECT_TRUE(FReported.isEmpty());
}

TEST_F(Catalogs, UnboundDomainsUseTheFolderOfDefault) {
    Gettext::BindTextDomain(QStringLiteral("default"), FFiles.Path());
    Put(FFiles, QStringLiteral("de"), QStringLiteral("unbound"), Mo(QStringLiteral("found")));
    Gettext::UseLanguage(QStringLiteral("de"));
    // A domain without a folder of its own reports the one bound to "default", and its catalog is
    // looked up there.
    EXPECT_EQ(Gettext::DomainFolder(QStringLiteral("unbound")), FFiles.Path());
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("unbound"), QStringLiteral("Close")),
              QStringLiteral("found"));
}

TEST_F(Catalogs, DefaultIsBoundBesideTheExecutableAndIsTheCurrentDomain) {
    // For an executable in /opt/app/bin the expected folders are /opt/app/bin/locale and, one
    // level up, a folder under /opt/app/share.
    const QString exeDir = QFileInfo(ExecutableFileName()).absolutePath();
    EXPECT_EQ(FSavedDefaultFolder, exeDir + QStringLiteral("/locale"));
    EXPECT_EQ(FSavedInstalledFolder, QFileInfo(exeDir).absolutePath() +
                                         QStringLiteral("/share/jxDovUvavOdovaveva/locale"));
    EXPECT_EQ(Gettext::CurrentTextDomain(), QStringLiteral("default"));
    Gettext::BindTextDomain(QStringLiteral("default"), FFiles.Path());
    Put(FFiles, QStringLiteral("de"), QStringLiteral("default"), Mo(QStringLiteral("Schließen")));
    Gettext::UseLanguage(QStringLiteral("de"));
    // GetText names no domain, so it uses the current one, which is "default" here.
    EXPECT_EQ(Gettext::GetText(QStringLiteral("Close")), QStringLiteral("Schließen"));
}

TEST_F(Catalogs, ACatalogWithoutUtf8IsRefusedWithItsMessageShownOnce) {
    const QString path = Put(FFiles, QStringLiteral("de"), kDomain,
                             Mo(QStringLiteral("Fermer"), QStringLiteral("ISO-8859-1")));
    // A second refused catalog in another domain shows that the first problem turns off
    // translations as a whole: it brings no further report.
    Put(FFiles, QStringLiteral("de"), QStringLiteral("other"),
        Mo(QStringLiteral("x"), QStringLiteral("ISO-8859-1")));
    Gettext::BindTextDomain(QStringLiteral("other"), FFiles.Path());
    Gettext::UseLanguage(QStringLiteral("de_DE"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("other"), QStringLiteral("Close")),
              QStringLiteral("Close"));
    ASSERT_EQ(FReported.size(), 1);
    // The message gives the language code as selected, de_DE, although the file was found under
    // "de".
    EXPECT_EQ(
        FReported[0],
        QStringLiteral("Localization problem|The translation for the language code de_DE (in ") +
            path +
            QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                           "Translations are turned off."));
}

TEST_F(Catalogs, ADamagedCatalogIsRefusedNamingTheFile) {
    // The catalog is valid until its last three bytes are cut off, so the damage alone causes the
    // refusal.
    const QByteArray good = Mo(QStringLiteral("gut"));
    const QString path = Put(FFiles, QStringLiteral("de"), kDomain, good.left(good.size() - 3));
    Gettext::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    ASSERT_EQ(FReported.size(), 1);
    EXPECT_TRUE(FReported[0].contains(path));
}

TEST_F(Catalogs, ResourceStringsTakeTheFirstDifferingTranslationAlongTheList) {
    Gettext::BindTextDomain(QStringLiteral("default"), FFiles.Path());
    Put(FFiles, QStringLiteral("de"), QStringLiteral("default"),
        CompilePo(PoText({QStringLiteral("&Yes"), QStringLiteral("&Ja")})));
    // Both catalogs translate "&Yes", and differently, so the result shows which domain is asked
    // first. "&No" is only in this one.
    Put(FFiles, QStringLiteral("de"), QStringLiteral("runtime"),
        CompilePo(PoText({QStringLiteral("&Yes"), QStringLiteral("&Jawohl"), QStringLiteral("&No"),
                          QStringLiteral("&Nein")})));
    Gettext::UseLanguage(QStringLiteral("de"));
    Gettext::AddResourceStringDomain(QStringLiteral("runtime"));
    // Adding a domain twice must leave it in the list once.
    Gettext::AddResourceStringDomain(QStringLiteral("runtime"));
    EXPECT_EQ(Gettext::ResourceStringDomains().count(QStringLiteral("runtime")), 1);
    EXPECT_EQ(Gettext::ResourceStringDomains().first(), QStringLiteral("default"));
    // "default" comes first and gives "&Ja", so "&Jawohl" is never reached. For "&No" it returns
    // the text unchanged, which counts as no translation, and the search goes on to "runtime".
    // "&Help" is in neither and stays.
    EXPECT_EQ(Gettext::TranslateResourceString(QStringLiteral("&Yes")), QStringLiteral("&Ja"));
    EXPECT_EQ(Gettext::TranslateResourceString(QStringLiteral("&No")), QStringLiteral("&Nein"));
    EXPECT_EQ(Gettext::TranslateResourceString(QStringLiteral("&Help")), QStringLiteral("&Help"));
    // The toolkit's own texts go the same way, on the main thread only.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nein"));
    QString offThread;
    // The thread is joined at once, so offThread can be read below without a lock. Off the main
    // thread the text comes back untranslated.
    std::thread([&] {
        offThread = Gettext::TranslateResourceString(QStringLiteral("&No"));
    }).join();
    EXPECT_EQ(offThread, QStringLiteral("&No"));
}

// The chosen language also rules the runtime library's messages, Qt's own
// texts (from Qt's catalogs, where the domain list has none) and the
// comparison of names.
TEST_F(Catalogs, TheLanguageRulesRuntimeMessagesQtsOwnTextsAndTheCollation) {
    Gettext::BindTextDomain(QStringLiteral("default"), FFiles.Path());
    Put(FFiles, QStringLiteral("de"), QStringLiteral("default"),
        CompilePo(PoText({QStringLiteral("Operation aborted"), QStringLiteral("Abgebrochen")})));
    Gettext::UseLanguage(QStringLiteral("de_DE"));
    EXPECT_EQ(RtlText(QStringLiteral("Operation aborted")), QStringLiteral("Abgebrochen"));
    // The domain list has no entry for "Cancel", so this text comes from Qt's own German catalog.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(Collation::CurrentLocale(), QStringLiteral("de_DE"));
    Gettext::UseLanguage(QStringLiteral("fr_FR"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    // There is no French catalog in the test folder, so the runtime message returns to its English
    // text while Qt's own texts turn French.
    EXPECT_EQ(RtlText(QStringLiteral("Operation aborted")), QStringLiteral("Operation aborted"));
    Gettext::UseLanguage(QStringLiteral("C"));
    // "C" has to remove the earlier translations, not just leave the last language in place.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(Collation::CurrentLocale(), QStringLiteral("C"));
}

} // namespace
