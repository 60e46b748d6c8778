/*
 * Translates texts through gettext catalogs (.mo files), which are searched for and loaded on the
 * first request for their domain and then kept in one shared State. A lookup runs from GetText
 * through DGetText and CatalogOf to the catalog, and whatever fails on the way gives back the text
 * as written. Changing the language or a folder drops the catalogs concerned, so the next lookup
 * searches again. Nearly every public function first makes sure that Initialize has run. Qt's and
 * the runtime library's own texts enter through TranslateResourceString, which tries a list of
 * domains in order. The state has no lock, so that function answers other threads with the
 * untranslated text.
 */
#include "platform/gettext/Gettext.h"

#include "platform/gettext/FormExclusions.h"
#include "platform/gettext/Language.h"
#include "platform/gettext/MoCatalog.h"
#include "platform/gettext/QtTranslations.h"
#include "platform/os/ExecutablePath.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/RtlTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <optional>
#include <utility>

namespace Gettext {
namespace {

// Catalogs are a few hundred kilobytes; anything far larger is no catalog.
constexpr qint64 kMaxCatalogSize = 64 * 1024 * 1024;

const QString kProblemTitle = QStringLiteral("Localization problem");

// Everything the unit remembers. The language and the three kinds of location decide what a search
// finds, so a change to one of them has to drop the affected entries of catalogs.
struct State {
    bool initialized = false;
    QString language = QStringLiteral("C");
    QString currentDomain{kDefaultDomain};
    // Folder by domain; a domain without an entry uses the default domain's folder, see
    // DomainFolder.
    QHash<QString, QString> folders;
    QString installedFolder;
    // A domain is present once its catalog was searched; none means untranslated.
    QHash<QString, std::optional<MoCatalog>> catalogs;
    // Asked in this order; the first domain that changes the text wins.
    QStringList resourceDomains{QString(kDefaultDomain)};
    QString carriedRoot = QStringLiteral(":/locale");
    ProblemReporter reporter;
    // Set by ReportProblem and cleared by UseLanguage, so one problem is shown per choice of
    // language.
    bool problemShown = false;
    // Installed in the application object, which owns them.
    QPointer<QTranslator> qtTranslator;
    // Null until the application object exists and the installation has run; UseLanguage reads it
    // as a sign that there is something to reinstall.
    QPointer<QTranslator> toolkitTranslator;
};

// Created on the first call, so it can be used however early a text is requested.
State& TheState() {
    static State state;
    return state;
}

void ReportToStandardError(const QString& title, const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    std::fflush(stderr);
}

// Only the first problem is shown, so a broken installation does not pile up boxes.
void ReportProblem(const QString& message) {
    State& s = TheState();
    if (s.problemShown)
        return;
    // Set before the reporter runs: a message box may itself look up texts, and a further problem
    // found then must not open a second box.
    s.problemShown = true;
    if (s.reporter)
        s.reporter(kProblemTitle, message);
    else
        ReportToStandardError(kProblemTitle, message);
}

struct FoundCatalog {
    QString readPath;    // where the bytes are read from
    QString displayPath; // the path the user is told about
};

// Searches the carried catalogs first, then the domain's folder, then the installed folder. For
// domain "jxkit" and code "de" the relative path is "de/LC_MESSAGES/jxkit.mo" in each.
std::optional<FoundCatalog> FindCatalog(const QString& domain, const QString& code) {
    const State& s = TheState();
    const QString relative =
        code + QStringLiteral("/LC_MESSAGES/") + domain + QStringLiteral(".mo");
    const QString filePath = DomainFolder(domain) + QLatin1Char('/') + relative;
    const QString carriedPath = s.carriedRoot + QLatin1Char('/') + relative;
    // A carried catalog hides a file of the same name on disk, yet messages name the path in the
    // domain's folder.
    if (QFileInfo(carriedPath).isFile())
        return FoundCatalog{carriedPath, filePath};
    if (QFileInfo(filePath).isFile())
        return FoundCatalog{filePath, filePath};
    const QString installedPath = s.installedFolder + QLatin1Char('/') + relative;
    // With an empty folder the path would start at the root of the file system, hence the first
    // condition.
    if (!s.installedFolder.isEmpty() && QFileInfo(installedPath).isFile())
        return FoundCatalog{installedPath, installedPath};
    return std::nullopt;
}

std::optional<FoundCatalog> FindCatalogWithFallBack(const QString& domain, const QString& code) {
    if (auto found = FindCatalog(domain, code))
        return found;
    // "de_AT" without a catalog of its own is tried as "de"; a code of two letters has nothing
    // left to fall back to.
    if (code.size() > 2)
        return FindCatalog(domain, code.left(2));
    return std::nullopt;
}

std::optional<FoundCatalog> FindCatalogWithFallBack(const QString& domain) {
    return FindCatalogWithFallBack(domain, TheState().language);
}

// The first of the languages with a catalog of the default domain; the
// first one when none has.
QString FirstLanguageWithCatalog(const QStringList& languages) {
    for (const QString& language : languages) {
        // Only the presence of a file counts, after the fallback. With just a "de" catalog,
        // "de_AT" is chosen and returned unshortened.
        if (FindCatalogWithFallBack(QString(kDefaultDomain), language))
            return language;
    }
    // The list must not be empty, as first() requires an element.
    return languages.first();
}

// Gives a catalog only if it can be opened, is within the size limit, parses and declares UTF-8.
// Otherwise the problem is reported and the domain stays untranslated.
std::optional<MoCatalog> LoadCatalog(const FoundCatalog& found) {
    QFile file(found.readPath);
    QString reason;
    if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else if (file.size() > kMaxCatalogSize)
        reason = QStringLiteral("file too large");
    std::optional<MoCatalog> catalog;
    // An empty reason means that the file is open and small enough; the size is checked before
    // readAll so that a huge file is not pulled into memory.
    if (reason.isEmpty())
        catalog = MoCatalog::Parse(file.readAll(), &reason);
    if (!catalog) {
        ReportProblem(QStringLiteral("The translation file %1 cannot be read (%2). "
                                     "Translations are turned off.")
                          .arg(found.displayPath, reason));
        return std::nullopt;
    }
    if (!catalog->DeclaresUtf8()) {
        ReportProblem(QStringLiteral("The translation for the language code ") +
                      TheState().language + QStringLiteral(" (in ") + found.displayPath +
                      QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                                     "Translations are turned off."));
        return std::nullopt;
    }
    return catalog;
}

// The reference points into the hash, so use it before anything that may load, drop or clear
// catalogs. A failed search is remembered too, which spares a disk search for each text.
const std::optional<MoCatalog>& CatalogOf(const QString& domain) {
    State& s = TheState();
    auto it = s.catalogs.find(domain);
    if (it != s.catalogs.end())
        return *it;
    // Marked as searched first: showing a problem may translate texts of this domain.
    it = s.catalogs.insert(domain, std::nullopt);
    std::optional<MoCatalog> catalog;
    if (const auto found = FindCatalogWithFallBack(domain))
        catalog = LoadCatalog(*found);
    // Looked up again because reporting a problem may have translated texts of other domains, and
    // their insertion can invalidate the iterator.
    it = s.catalogs.find(domain);
    *it = std::move(catalog);
    return *it;
}

bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, and each caller is
    // accepted.
    return !app || QThread::currentThread() == app->thread();
}

// Routes the toolkit's own texts through the resource-text domain list.
class ToolkitTextTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char*, const char* sourceText, const char*, int) const override {
        // A null string tells Qt that this translator has no answer, so it asks the next one.
        if (!sourceText || !OnMainThread())
            return QString();
        const QString text = QString::fromUtf8(sourceText);
        const QString translated = TranslateResourceString(text);
        // An unchanged text counts as untranslated; returning it would keep Qt's own catalogs from
        // being asked.
        return translated == text ? QString() : translated;
    }
    // No file is loaded into this translator, so the base class would call it empty, and Qt sends
    // no language-change event when an empty translator is installed.
    bool isEmpty() const override { return false; }
};

// The translator asked last is installed first: Qt's catalogs of the language
// answer what the resource-text domain list leaves untranslated. Installed
// anew for each language.
void InstallToolkitTextTranslator() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    State& s = TheState();
    // A QTranslator removes itself from the application when destroyed, and the QPointer then
    // becomes null.
    delete s.qtTranslator;
    s.qtTranslator = LoadQtTranslations(s.language, app);
    if (s.qtTranslator)
        QCoreApplication::installTranslator(s.qtTranslator);
    // The object is reused, but taken out first so that installing it again puts it ahead of the
    // new Qt translator.
    if (s.toolkitTranslator)
        QCoreApplication::removeTranslator(s.toolkitTranslator);
    else
        s.toolkitTranslator = new ToolkitTextTranslator(app);
    QCoreApplication::installTranslator(s.toolkitTranslator);
}

void EnsureInitialized() {
    if (!TheState().initialized)
        Initialize();
}

} // namespace

void Initialize() {
    State& s = TheState();
    if (s.initialized)
        return;
    // Set before the work: the functions called below start with EnsureInitialized and would
    // otherwise recurse without end.
    s.initialized = true;
    const QString exeDir = QFileInfo(ExecutableFileName()).absolutePath();
    // For a program in /opt/app/bin this is /opt/app/bin/locale; the installed folder below lies
    // under /opt/app/share.
    BindTextDomain(QString(kDefaultDomain), exeDir + QStringLiteral("/locale"));
    SetInstalledCatalogFolder(
        QDir::cleanPath(exeDir + QStringLiteral("/../share/jxDovUvavOdovaveva/locale")));
    // After the folders: the language is the first one with a catalog.
    UseLanguage();
    TextDomain(QString(kDefaultDomain));
    s.resourceDomains = QStringList{QString(kDefaultDomain)};
    // Names identify objects, and these properties of Qt's hold settings, not
    // user-visible text (a combo box's current text is one of its items).
    const std::pair<const char*, const char*> technical[] = {
        {"QObject", "objectName"},          {"QWidget", "styleSheet"},
        {"QWidget", "windowFilePath"},      {"QLineEdit", "inputMask"},
        {"QDateTimeEdit", "displayFormat"}, {"QComboBox", "currentText"}};
    for (const auto& [cls, property] : technical)
        IgnoreClassProperty(QLatin1String(cls), QLatin1String(property));
    SetRtlTextTranslator(&TranslateResourceString);
    // Runs at once if the application object exists, otherwise when it is constructed, so texts
    // can be translated before that.
    qAddPreRoutine(&InstallToolkitTextTranslator);
}

void UseLanguage(const QString& code) {
    // Initialize itself chooses a language with an empty code; running it first lets the code
    // given here have the last word.
    EnsureInitialized();
    State& s = TheState();
    // A given code loses its encoding, so "de_DE.UTF-8" becomes "de_DE", and is taken even if no
    // catalog exists for it.
    s.language = code.isEmpty() ? FirstLanguageWithCatalog(ChooseLanguages())
                                : code.section(QLatin1Char('.'), 0, 0);
    // The loaded catalogs belong to the former language. They go before the translators are
    // reinstalled, since that can make widgets ask for their texts again.
    s.catalogs.clear();
    s.problemShown = false;
    // Names compare by the rules of the locale's collation, or of the language given.
    Collation::UseLocale(code.isEmpty() ? ChooseCollationLocale() : s.language);
    // Before the first installation nothing is done here; that installation will pick up the
    // language just set.
    if (s.toolkitTranslator)
        InstallToolkitTextTranslator();
}

QString CurrentLanguage() {
    EnsureInitialized();
    return TheState().language;
}

void BindTextDomain(const QString& domain, const QString& folder) {
    EnsureInitialized();
    State& s = TheState();
    s.folders.insert(domain, folder);
    // The catalog may have come from the former folder; without its entry the next lookup searches
    // again.
    s.catalogs.remove(domain);
}

QString DomainFolder(const QString& domain) {
    EnsureInitialized();
    const State& s = TheState();
    return s.folders.value(domain, s.folders.value(QString(kDefaultDomain)));
}

void SetInstalledCatalogFolder(const QString& folder) {
    EnsureInitialized();
    State& s = TheState();
    s.installedFolder = folder;
    // Any domain may have come from this folder. The language is not chosen anew, so a catalog
    // that appears here does not change it.
    s.catalogs.clear();
}

QString InstalledCatalogFolder() {
    EnsureInitialized();
    return TheState().installedFolder;
}

void TextDomain(const QString& domain) {
    EnsureInitialized();
    TheState().currentDomain = domain;
}

QString CurrentTextDomain() {
    EnsureInitialized();
    return TheState().currentDomain;
}

QString GetText(const QString& msgid) {
    return DGetText(CurrentTextDomain(), msgid);
}

QString DGetText(const QString& domain, const QString& msgid) {
    EnsureInitialized();
    // In a gettext catalog the empty key holds the header, which would otherwise be returned as a
    // translation.
    if (msgid.isEmpty())
        return msgid;
    const std::optional<MoCatalog>& catalog = CatalogOf(domain);
    if (!catalog)
        return msgid;
    return catalog->Lookup(msgid).value_or(msgid);
}

void AddResourceStringDomain(const QString& domain) {
    EnsureInitialized();
    QStringList& list = TheState().resourceDomains;
    // A repeated domain keeps its earlier place, and with it its priority.
    if (!list.contains(domain))
        list.append(domain);
}

QStringList ResourceStringDomains() {
    EnsureInitialized();
    return TheState().resourceDomains;
}

QString TranslateResourceString(const QString& text) {
    if (!OnMainThread())
        return text;
    // The loop runs over a copy of the list, so a domain added during a lookup cannot disturb it.
    for (const QString& domain : ResourceStringDomains()) {
        const QString translated = DGetText(domain, text);
        // A domain whose translation equals the text is passed over like one without a
        // translation.
        if (translated != text)
            return translated;
    }
    return text;
}

void SetCarriedCatalogRoot(const QString& root) {
    EnsureInitialized();
    State& s = TheState();
    s.carriedRoot = root;
    // A carried catalog takes precedence over files, so every domain has to be searched again
    // under the new root.
    s.catalogs.clear();
}

void SetProblemReporter(ProblemReporter reporter) {
    // Does not start the initialization, so a reporter can be in place before the first catalog is
    // loaded. An empty one sends problems to standard error.
    TheState().reporter = std::move(reporter);
}

} // namespace Gettext
