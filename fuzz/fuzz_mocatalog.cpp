// The MO reader: bytes -> MoCatalog::Parse -> lookups; the same bytes in the
// other byte order give the same catalog; and the same bytes as a catalog file
// of a domain, looked up through the translation platform.
#include "fuzz/FuzzSupport.h"
#include "platform/gettext/Gettext.h"
#include "platform/gettext/MoCatalog.h"

#include <QDir>

#include <optional>
#include <vector>

namespace {

const QString kDomain = QStringLiteral("fuzz");
const QString kLanguage = QStringLiteral("xx");

std::uint32_t Word(const QByteArray& data, qsizetype at, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    if (bigEndian)
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// The data with every 32-bit word of the header and of both string tables in
// the other byte order; none when those words share bytes with each other or
// with the strings, so that swapping them would change the strings too.
std::optional<QByteArray> OtherByteOrder(const QByteArray& data) {
    const bool big = Word(data, 0, false) != 0x950412de;
    const std::uint32_t count = Word(data, 8, big);
    const std::uint64_t tables[] = {Word(data, 12, big), Word(data, 16, big)};
    std::vector<bool> word(std::size_t(data.size()), false);
    const auto mark = [&](std::uint64_t at, std::uint64_t length) {
        for (std::uint64_t i = at; i < at + length; ++i) {
            if (word[i])
                return false;
            word[i] = true;
        }
        return true;
    };
    if (!mark(0, 28) || !mark(tables[0], std::uint64_t(count) * 8) ||
        !mark(tables[1], std::uint64_t(count) * 8) || tables[0] % 4 != 0 || tables[1] % 4 != 0)
        return std::nullopt;
    for (const std::uint64_t table : tables) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t length = Word(data, qsizetype(table + 8 * i), big);
            const std::uint32_t offset = Word(data, qsizetype(table + 8 * i + 4), big);
            for (std::uint64_t at = offset; at <= std::uint64_t(offset) + length; ++at)
                if (word[at])
                    return std::nullopt;
        }
    }
    QByteArray swapped = data;
    for (qsizetype at = 0; at + 4 <= swapped.size(); at += 4) {
        if (!word[std::size_t(at)])
            continue;
        std::swap(swapped[at], swapped[at + 3]);
        std::swap(swapped[at + 1], swapped[at + 2]);
    }
    return swapped;
}

void CheckCatalog(const MoCatalog& catalog, const QByteArray& data) {
    FUZZ_CHECK(!catalog.Lookup(QString()), QStringLiteral("the empty msgid has a translation"));
    if (!catalog.DeclaresUtf8())
        FUZZ_CHECK(catalog.Entries().isEmpty(), QStringLiteral("entries without UTF-8"));
    for (auto it = catalog.Entries().constBegin(); it != catalog.Entries().constEnd(); ++it) {
        // An entry whose msgid is empty but has a plural form keeps the empty
        // key; Lookup never answers it.
        FUZZ_CHECK(!it.value().isEmpty(),
                   Fuzz::Escaped(it.key()) + QStringLiteral(" -> ") + Fuzz::Escaped(it.value()));
        const auto found = catalog.Lookup(it.key());
        FUZZ_CHECK(it.key().isEmpty() ? !found : found && *found == it.value(),
                   Fuzz::Escaped(it.key()));
    }
    // Lookups of whatever texts the bytes hold.
    for (const QByteArray& piece : data.split('\0')) {
        const QString text = QString::fromUtf8(piece);
        const auto found = catalog.Lookup(text);
        FUZZ_CHECK(found.has_value() == (!text.isEmpty() && catalog.Entries().contains(text)),
                   Fuzz::Escaped(text));
    }
}

void CheckThroughPlatform(const QByteArray& data, const std::optional<MoCatalog>& catalog) {
    QDir().mkpath(Fuzz::TempDir() + kLanguage + QStringLiteral("/LC_MESSAGES"));
    Fuzz::WriteFile(kLanguage + QStringLiteral("/LC_MESSAGES/") + kDomain + QStringLiteral(".mo"),
                    data);
    // Binding again drops the catalog read before.
    Gettext::BindTextDomain(kDomain, Fuzz::TempDir());
    const bool translates = catalog && catalog->DeclaresUtf8();
    if (!translates) {
        const QString probe = QStringLiteral("probe");
        FUZZ_CHECK(Gettext::DGetText(kDomain, probe) == probe, QStringLiteral("untranslated"));
        return;
    }
    for (auto it = catalog->Entries().constBegin(); it != catalog->Entries().constEnd(); ++it)
        FUZZ_CHECK(Gettext::DGetText(kDomain, it.key()) ==
                       (it.key().isEmpty() ? it.key() : it.value()),
                   Fuzz::Escaped(it.key()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    Gettext::Initialize();
    Gettext::SetCarriedCatalogRoot(Fuzz::TempDir() + QStringLiteral("none"));
    Gettext::SetProblemReporter([](const QString&, const QString&) {});
    Gettext::UseLanguage(kLanguage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<MoCatalog> catalog = MoCatalog::Parse(bytes, &error);
    FUZZ_CHECK(catalog || !error.isEmpty(), QStringLiteral("refused without a reason"));
    if (catalog) {
        CheckCatalog(*catalog, bytes);
        if (const auto swapped = OtherByteOrder(bytes)) {
            const auto other = MoCatalog::Parse(*swapped, &error);
            FUZZ_CHECK(other, QStringLiteral("other byte order refused: ") + error);
            FUZZ_CHECK(other->Header() == catalog->Header() &&
                           other->DeclaresUtf8() == catalog->DeclaresUtf8() &&
                           other->Entries() == catalog->Entries(),
                       QStringLiteral("other byte order reads differently"));
        }
    }
    CheckThroughPlatform(bytes, catalog);
    return 0;
}
