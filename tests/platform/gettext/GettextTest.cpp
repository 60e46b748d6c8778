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

class Catalogs : public ::testing::Test {
protected:
    void SetUp() override {
        Gettext::SetCarriedCatalogRoot(FCarried.Path());
        FSavedDefaultFolder = Gettext::DomainFolder(QStringLiteral("default"));
        Gettext::BindTextDomain(kDomain, FFiles.Path());
        Gettext::SetProblemReporter([this](const QString& title, const QString& message) {
            FReported << title + QLatin1Char('|') + message;
        });
    }

    void TearDown() override {
        Gettext::SetCarriedCatalogRoot(QStringLiteral(":/locale"));
        Gettext::BindTextDomain(QStringLiteral("default"), FSavedDefaultFolder);
        Gettext::SetProblemReporter({});
        Gettext::UseLanguage(QStringLiteral("C"));
    }

    static QString Put(const TempDir& root, const QString& language, const QString& domain,
                       const QByteArray& mo) {
        const QString folder =
            root.Path() + QLatin1Char('/') + language + QStringLiteral("/LC_MESSAGES");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + domain + QStringLiteral(".mo");
        WriteBytes(path, mo);
        return path;
    }

    static QByteArray Mo(const QString& translationOfClose,
                         const QString& charset = QStringLiteral("UTF-8")) {
        return CompilePo(PoText({QStringLiteral("Close"), translationOfClose}, charset));
    }

    TempDir FCarried;
    TempDir FFiles;
    QString FSavedDefaultFolder;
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
    Gettext::UseLanguage(QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(Gettext::CurrentLanguage(), QStringLiteral("de_DE"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("de"));
}

TEST_F(Catalogs, TheFullCodeIsSearchedEverywhereBeforeFallingBack) {
    Put(FCarried, QStringLiteral("de"), kDomain, Mo(QStringLiteral("carried de")));
    Put(FFiles, QStringLiteral("de_AT"), kDomain, Mo(QStringLiteral("file de_AT")));
    Gettext::UseLanguage(QStringLiteral("de_AT"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("file de_AT"));
}

TEST_F(Catalogs, WithoutACatalogTextsStayAsWritten) {
    Put(FCarried, QStringLiteral("de"), kDomain, Mo(QStringLiteral("de")));
    Gettext::UseLanguage(QStringLiteral("es"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("nodomain"), QStringLiteral("Close")),
              QStringLiteral("Close"));
    EXPECT_TRUE(FReported.isEmpty());
}

TEST_F(Catalogs, UnboundDomainsUseTheFolderOfDefault) {
    Gettext::BindTextDomain(QStringLiteral("default"), FFiles.Path());
    Put(FFiles, QStringLiteral("de"), QStringLiteral("unbound"), Mo(QStringLiteral("found")));
    Gettext::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Gettext::DomainFolder(QStringLiteral("unbound")), FFiles.Path());
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("unbound"), QStringLiteral("Close")),
              QStringLiteral("found"));
}

TEST_F(Catalogs, DefaultIsBoundBesideTheExecutableAndIsTheCurrentDomain) {
    EXPECT_EQ(FSavedDefaultFolder,
              QFileInfo(ExecutableFileName()).absolutePath() + QStringLiteral("/locale"));
    EXPECT_EQ(Gettext::CurrentTextDomain(), QStringLiteral("default"));
    Gettext::BindTextDomain(QStringLiteral("default"), FFiles.Path());
    Put(FFiles, QStringLiteral("de"), QStringLiteral("default"), Mo(QStringLiteral("Schließen")));
    Gettext::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Gettext::GetText(QStringLiteral("Close")), QStringLiteral("Schließen"));
}

TEST_F(Catalogs, ACatalogWithoutUtf8IsRefusedWithItsMessageShownOnce) {
    const QString path = Put(FFiles, QStringLiteral("de"), kDomain,
                             Mo(QStringLiteral("Fermer"), QStringLiteral("ISO-8859-1")));
    Put(FFiles, QStringLiteral("de"), QStringLiteral("other"),
        Mo(QStringLiteral("x"), QStringLiteral("ISO-8859-1")));
    Gettext::BindTextDomain(QStringLiteral("other"), FFiles.Path());
    Gettext::UseLanguage(QStringLiteral("de_DE"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(Gettext::DGetText(kDomain, QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("other"), QStringLiteral("Close")),
              QStringLiteral("Close"));
    ASSERT_EQ(FReported.size(), 1);
    EXPECT_EQ(
        FReported[0],
        QStringLiteral("Localization problem|The translation for the language code de_DE (in ") +
            path +
            QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                           "Translations are turned off."));
}

TEST_F(Catalogs, ADamagedCatalogIsRefusedNamingTheFile) {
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
    Put(FFiles, QStringLiteral("de"), QStringLiteral("runtime"),
        CompilePo(PoText({QStringLiteral("&Yes"), QStringLiteral("&Jawohl"), QStringLiteral("&No"),
                          QStringLiteral("&Nein")})));
    Gettext::UseLanguage(QStringLiteral("de"));
    Gettext::AddResourceStringDomain(QStringLiteral("runtime"));
    Gettext::AddResourceStringDomain(QStringLiteral("runtime"));
    EXPECT_EQ(Gettext::ResourceStringDomains().count(QStringLiteral("runtime")), 1);
    EXPECT_EQ(Gettext::ResourceStringDomains().first(), QStringLiteral("default"));
    EXPECT_EQ(Gettext::TranslateResourceString(QStringLiteral("&Yes")), QStringLiteral("&Ja"));
    EXPECT_EQ(Gettext::TranslateResourceString(QStringLiteral("&No")), QStringLiteral("&Nein"));
    EXPECT_EQ(Gettext::TranslateResourceString(QStringLiteral("&Help")), QStringLiteral("&Help"));
    // The toolkit's own texts go the same way, on the main thread only.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nein"));
    QString offThread;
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
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(Collation::CurrentLocale(), QStringLiteral("de_DE"));
    Gettext::UseLanguage(QStringLiteral("fr_FR"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    EXPECT_EQ(RtlText(QStringLiteral("Operation aborted")), QStringLiteral("Operation aborted"));
    Gettext::UseLanguage(QStringLiteral("C"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(Collation::CurrentLocale(), QStringLiteral("C"));
}

} // namespace
