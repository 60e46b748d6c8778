/*
 * Answers questions about an executable's version resource along two paths. The texts come from
 * its string table: GetFileProperty reads them together on the first successful request, keeps
 * them in the object and serves later requests from there. The numbers come from the fixed version
 * block, which ReadFileVersionNumbers decodes afresh on each call. On both paths the running
 * program's resource comes from OwnVersionResource and another file's from ReadVersionResource.
 * TApplicationInfo mostly forwards to these two, so SetAllowExceptions has to be called before the
 * request whose failure it is to silence.
 */
#include "libs/jxkit/src/u_jxVersionInfo.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/ExecutablePath.h"
#include "platform/os/VersionResource.h"
#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

// The enumerator's value is the bit number, so FpFileVersion (3) gives 8. The order of
// TFileProperty therefore fixes both the flags and the places in FFileProperties.
constexpr TFilePropertySet Flag(TFileProperty property) {
    return TFilePropertySet(1u << unsigned(property));
}
// Eight properties fill the eight bits of TFilePropertySet; a ninth would need a wider type as
// well as a new mask.
constexpr TFilePropertySet kAllProperties = 0xFF;

// Turns an empty resource into an exception, so that ReadVersionData does not depend on its caller
// having checked first.
QByteArray ResourceOrFail(const QByteArray& resource, const QString& filename) {
    if (resource.isEmpty())
        throw EOSError(
            Format(QStringLiteral("Cannot read the version resource of \"%s\"."), {filename}));
    return resource;
}

// "%.4x%.4x" of the first translation entry: language, then code page.
QString LanguageKey(const QByteArray& resource, const QString& filename) {
    const auto table = QueryVersionValue(resource, QStringLiteral("\\VarFileInfo\\Translation\\"));
    // Two 16-bit words are read below, so fewer than four bytes cannot hold even one entry.
    if (!table || table->size() < 4)
        throw EOSError(
            Format(QStringLiteral("The version resource of \"%s\" has no translation table."),
                   {filename}));
    const auto word = [&](int at) {
        // Little-endian: the low byte comes first. The casts to unsigned keep a byte above 0x7F
        // from spreading its sign into the high bits.
        return int(std::uint8_t((*table)[at]) | std::uint8_t((*table)[at + 1]) << 8);
    };
    // The bytes 09 04 52 03 give the words 0x0409 and 0x0352 and so the key "04090352", which
    // names the string table to read.
    return Format(QStringLiteral("%.4x%.4x"), {word(0), word(2)});
}

} // namespace

// TCustomFileInfo -----------------------------------------------------------

QByteArray TCustomFileInfo::VersionResource() const {
    return FOwnProgram ? OwnVersionResource() : ReadVersionResource(FFilename);
}

bool TCustomFileInfo::HasVersionResource() const {
    return !VersionResource().isEmpty();
}

TCustomFileInfo::TEXEVersionData TCustomFileInfo::ReadVersionData() const {
    const QByteArray resource = ResourceOrFail(VersionResource(), FFilename);
    // Only the table of the first translation entry is consulted; texts present only in another
    // language's table are not found.
    const QString table = QStringLiteral("\\StringFileInfo\\") + LanguageKey(resource, FFilename);
    const auto text = [&](const char* key) {
        // A key missing from the table gives an empty text, not a failure; only a missing resource
        // or translation table raises here.
        return QueryVersionText(resource, table + QLatin1Char('\\') + QLatin1String(key))
            .value_or(QString());
    };
    TEXEVersionData data;
    data.CompanyName = text("CompanyName");
    data.FileDescription = text("FileDescription");
    data.FileVersion = text("FileVersion");
    data.InternalName = text("InternalName");
    data.LegalCopyRight = text("LegalCopyright");
    data.LegalTrademarks = text("LegalTrademarks");
    data.OriginalFilename = text("OriginalFileName");
    data.ProductName = text("ProductName");
    data.ProductVersion = text("ProductVersion");
    data.Comments = text("Comments");
    data.PrivateBuild = text("PrivateBuild");
    data.SpecialBuild = text("SpecialBuild");
    return data;
}

QString TCustomFileInfo::GetFileProperty(TFileProperty property) {
    // The flags are set only after a complete read, so a set flag also vouches for a text that is
    // empty.
    if (FFilePropertiesRead & Flag(property))
        return FFileProperties[property];
    try {
        // Tested apart from ReadVersionData so that a file without a resource gets its own
        // translated message. When exceptions are off, the empty result is not remembered and the
        // next request reads the file again.
        if (!HasVersionResource()) {
            if (!FAllowExceptions)
                return QString();
            throw Exception(Format(
                Translate(QStringLiteral("File \"%s\" has no version information.")), {FFilename}));
        }
        const TEXEVersionData data = ReadVersionData();
        FFileProperties[FpFileVersion] = data.FileVersion;
        FFileProperties[FpFileDescription] = data.FileDescription;
        FFileProperties[FpProductName] = data.ProductName;
        FFileProperties[FpProductVersion] = data.ProductVersion;
        FFileProperties[FpCopyright] = data.LegalCopyRight;
        FFileProperties[FpCompanyName] = data.CompanyName;
        FFileProperties[fpOriginalFilename] = data.OriginalFilename;
        FFileProperties[fpInternalName] = data.InternalName;
        // Set last: had ReadVersionData raised, the flags would still be clear and no half-filled
        // cache would be served.
        FFilePropertiesRead = kAllProperties;
    } catch (const Exception&) {
        // Also reached by the exception thrown above, which then passes on unchanged, since that
        // one is thrown only with exceptions allowed.
        if (!FAllowExceptions)
            return QString();
        throw;
    }
    return FFileProperties[property];
}

bool TCustomFileInfo::GetFileVersionNumbers(TVersionNumbers& numbers) {
    // ReadFileVersionNumbers leaves its outputs alone on failure, so the reset is what keeps a
    // caller's old numbers from surviving.
    numbers = TVersionNumbers();
    // An empty name is how ReadFileVersionNumbers is told to use the running program's resource.
    numbers.IsValid = ReadFileVersionNumbers(FOwnProgram ? QString() : FFilename, numbers.Major,
                                             numbers.Minor, numbers.Release, numbers.Build);
    return numbers.IsValid;
}

// TApplicationInfo ----------------------------------------------------------

TApplicationInfo::TApplicationInfo() {
    FFilename = ExecutableFileName();
    FOwnProgram = true;
}

TApplicationInfo::TApplicationInfo(const QString& filename) {
    FFilename = filename;
}

bool TApplicationInfo::HasVersionInfo() {
    return HasVersionResource();
}

void TApplicationInfo::SetAllowExceptions(bool value) {
    // The base method is not virtual, so the interface's method has to be forwarded by hand;
    // without the qualifier this would call itself.
    TCustomFileInfo::SetAllowExceptions(value);
}

QString TApplicationInfo::GetFilename() {
    return FFilename;
}

QString TApplicationInfo::GetFileDir() {
    // Only the forward slash counts as a separator. The result keeps it: "/opt/app/prog" gives
    // "/opt/app/", and a bare file name gives an empty text.
    const qsizetype slash = FFilename.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return FFilename.left(slash + 1);
}

QString TApplicationInfo::GetFileDescription() {
    return GetFileProperty(FpFileDescription);
}

QString TApplicationInfo::GetFileVersion() {
    return GetFileProperty(FpFileVersion);
}

bool TApplicationInfo::GetFileVersionNumbers(TVersionNumbers& numbers) {
    return TCustomFileInfo::GetFileVersionNumbers(numbers);
}

QString TApplicationInfo::GetFileVersionString(std::uint8_t parts) {
    TVersionNumbers n;
    GetFileVersionNumbers(n);
    // Tested before parts, so a file without version information gives this text even for an
    // invalid parts.
    if (!n.IsValid)
        return Translate(QStringLiteral("<no version information>"));
    const int numbers[] = {n.Major, n.Minor, n.Release, n.Build};
    if (parts > 3)
        throw EApplicationInfo(
            Format(Translate(QStringLiteral("Invalid version part (%d)")), {int(parts)}));
    QStringList shown;
    for (int i = 0; i <= parts; ++i)
        shown.append(QString::number(numbers[i]));
    return shown.join(QLatin1Char('.'));
}

QString TApplicationInfo::GetProductName() {
    return GetFileProperty(FpProductName);
}

QString TApplicationInfo::GetProductVersion() {
    return GetFileProperty(FpProductVersion);
}

QString TApplicationInfo::GetCompanyName() {
    return GetFileProperty(FpCompanyName);
}

QString TApplicationInfo::GetLegalCopyRight() {
    return GetFileProperty(FpCopyright);
}

QString TApplicationInfo::GetInternalName() {
    return GetFileProperty(fpInternalName);
}

QString TApplicationInfo::GetOriginalFilename() {
    return GetFileProperty(fpOriginalFilename);
}

// Free function -------------------------------------------------------------

bool ReadFileVersionNumbers(const QString& filename, std::int32_t& major, std::int32_t& minor,
                            std::int32_t& release, std::int32_t& build) {
    const QByteArray resource =
        filename.isEmpty() ? OwnVersionResource() : ReadVersionResource(filename);
    if (resource.isEmpty())
        return false;
    const auto fixed = QueryFixedFileVersion(resource);
    if (!fixed)
        return false;
    // Each 32-bit half packs two numbers, the more significant one in the high word: 0x00020005
    // gives major 2 and minor 5. The outputs are written only from here on, after every check has
    // passed.
    major = std::int32_t(fixed->fileVersionMS >> 16);
    minor = std::int32_t(fixed->fileVersionMS & 0xFFFF);
    release = std::int32_t(fixed->fileVersionLS >> 16);
    build = std::int32_t(fixed->fileVersionLS & 0xFFFF);
    return true;
}
