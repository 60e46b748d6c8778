#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>

// The translation platform: GNU MO catalogs grouped in domains, looked up for
// the language chosen once at start-up.
//
// A catalog of domain D in language L has the relative path
// L/LC_MESSAGES/D.mo. It is searched among the catalogs carried in the
// executable (Qt resources under ":/locale"), then under the domain's folder
// (by default "locale" beside the executable), then under the installed
// catalog folder (../share/jxDovUvavOdovaveva/locale from the executable's
// folder, where a distribution puts catalogs); when none has it, L is cut to
// its first two letters and the search repeated (de_DE falls back to de).
// Catalogs are loaded on the first use of their domain. All of it runs on the
// main thread.
namespace Gettext {

inline constexpr QLatin1String kDefaultDomain("default");

// Start-up: chooses the language from the environment, binds "default" to the
// folder "locale" beside the executable, makes it the current domain, starts
// the resource-text domain list with "default" and, once an application object
// exists, translates the toolkit's own texts through that list, then through
// Qt's own catalogs of the language. The runtime library's messages are
// looked up like the toolkit's texts. Runs once; the lookups below call it
// themselves when nobody did.
void Initialize();

// Chooses the language: code as given (cut at its first "."), or from the
// environment when empty (the first of ChooseLanguages with a catalog).
// Catalogs loaded so far are dropped; Qt's catalogs follow the language, the
// collation of names (platform/rtl/Collation.h) the code given or else the
// environment's ChooseCollationLocale.
void UseLanguage(const QString& code = QString());
QString CurrentLanguage();

// The folder under which the catalogs of a domain are searched as files.
// Unbound domains use the folder of "default".
void BindTextDomain(const QString& domain, const QString& folder);
QString DomainFolder(const QString& domain);

// The folder searched after the domain's folder, for every domain.
void SetInstalledCatalogFolder(const QString& folder);
QString InstalledCatalogFolder();

// The domain of GetText.
void TextDomain(const QString& domain);
QString CurrentTextDomain();

// The translation of msgid in the current domain, or msgid unchanged.
QString GetText(const QString& msgid);
// The translation of msgid in the named domain, or msgid unchanged.
QString DGetText(const QString& domain, const QString& msgid);

// The list of domains consulted for the toolkit's own texts, in order.
void AddResourceStringDomain(const QString& domain);
QStringList ResourceStringDomains();
// A toolkit text: the first translation along the list that differs from text,
// or text itself. Off the main thread, text unchanged.
QString TranslateResourceString(const QString& text);

// Where the catalogs carried in the executable are looked up (":/locale").
void SetCarriedCatalogRoot(const QString& root);

// Shows a problem of the catalogs to the user (title, message). The default
// writes it to standard error; a windowed program installs a message box.
using ProblemReporter = std::function<void(const QString& title, const QString& message)>;
// An empty reporter restores the default.
void SetProblemReporter(ProblemReporter reporter);

} // namespace Gettext
