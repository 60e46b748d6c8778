/*
 * Parses a whole MO image in two passes and answers lookups from a hash. The first pass collects
 * the raw bytes of each msgid and translation through MoReader. The header is then picked from
 * them, and only when it declares UTF-8 does the second pass decode the pairs and fill the hash.
 * MoReader checks bounds in Ref alone, so Parse has to test the size and the magic number before
 * it reads other words. Failures leave through Refuse, so no partly filled catalog gets out.
 */
#include "platform/gettext/MoCatalog.h"

#include <QStringDecoder>

#include <cstdint>
#include <vector>

namespace {

// The magic number is first read as little-endian, so a big-endian file shows it with its four
// bytes reversed.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;
constexpr qsizetype kHeaderSize = 28;

struct StringRef {
    std::uint32_t length;
    std::uint32_t offset;
};

class MoReader final {
public:
    explicit MoReader(const QByteArray& data)
        : FData(data) {}

    // Sets the byte order that Word uses, so it has to succeed before other words are read.
    bool ReadMagic() {
        const std::uint32_t magic = Word32(0, false);
        if (magic == kMagic)
            FBigEndian = false;
        else if (magic == kMagicSwapped)
            FBigEndian = true;
        else
            return false;
        return true;
    }

    std::uint32_t Word(qsizetype offset) const { return Word32(offset, FBigEndian); }

    // The length/offset pair at a table position, or none when it points outside the data.
    std::optional<StringRef> Ref(std::uint64_t tableOffset, std::uint32_t index) const {
        // The sum is made in 64 bits because index times 8 can exceed 32 bits.
        const std::uint64_t at = tableOffset + std::uint64_t(index) * 8;
        if (at + 8 > std::uint64_t(FData.size()))
            return std::nullopt;
        const StringRef ref{Word(qsizetype(at)), Word(qsizetype(at + 4))};
        // Each string is followed by its NUL, which must be there too.
        const std::uint64_t end = std::uint64_t(ref.offset) + ref.length;
        // With offset 40 and length 5 the NUL sits at 45, so the data needs at least 46 bytes; an
        // end equal to the size is refused.
        if (end >= std::uint64_t(FData.size()) || FData[qsizetype(end)] != '\0')
            return std::nullopt;
        return ref;
    }

    QByteArray Bytes(const StringRef& ref) const { return FData.mid(ref.offset, ref.length); }

private:
    // Does no bounds check: the caller guarantees four bytes from offset on. Assembling the bytes
    // one by one works for unaligned offsets and on hosts of either byte order.
    std::uint32_t Word32(qsizetype offset, bool bigEndian) const {
        const auto* p = reinterpret_cast<const unsigned char*>(FData.constData() + offset);
        if (bigEndian)
            return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                   std::uint32_t(p[2]) << 8 | p[3];
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
               p[0];
    }

    // A reference, not a copy: the byte array has to outlive the reader.
    const QByteArray& FData;
    bool FBigEndian = false;
};

// The first of the NUL-separated forms (msgid and plural, or the plural translations).
QByteArray FirstForm(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Reports malformed bytes instead of replacing them as QString::fromUtf8 does. Stateless makes a
// sequence cut off at the end count as an error too.
std::optional<QString> DecodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::nullopt_t Refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<MoCatalog> MoCatalog::Parse(const QByteArray& data, QString* error) {
    if (data.size() < kHeaderSize)
        return Refuse(error, QStringLiteral("file too short for an MO header"));
    MoReader reader(data);
    if (!reader.ReadMagic())
        return Refuse(error, QStringLiteral("not an MO file (wrong magic number)"));
    // The revision holds the major number in its upper 16 bits; the minor number in the lower ones
    // is not looked at.
    const std::uint32_t major = reader.Word(4) >> 16;
    if (major > 1)
        return Refuse(error, QStringLiteral("unknown MO revision %1").arg(major));
    const std::uint32_t count = reader.Word(8);
    const std::uint64_t originals = reader.Word(12);
    const std::uint64_t translations = reader.Word(16);
    // In 32 bits a count of 0x20000000 would give 0 and pass the check below. That check also
    // limits count to an eighth of the file size, which keeps the reserve below in proportion to
    // the data.
    const std::uint64_t tableBytes = std::uint64_t(count) * 8;
    if (originals + tableBytes > std::uint64_t(data.size()) ||
        translations + tableBytes > std::uint64_t(data.size()))
        return Refuse(error, QStringLiteral("string tables reach past the end of the file"));

    std::vector<std::pair<QByteArray, QByteArray>> raw;
    raw.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto id = reader.Ref(originals, i);
        const auto str = reader.Ref(translations, i);
        if (!id || !str)
            return Refuse(error,
                          QStringLiteral("entry %1 reaches past the end of the file").arg(i));
        raw.emplace_back(reader.Bytes(*id), reader.Bytes(*str));
    }

    MoCatalog catalog;
    for (const auto& [id, str] : raw) {
        if (id.isEmpty()) {
            catalog.FHeader = QString::fromUtf8(str);
            break;
        }
    }
    catalog.FDeclaresUtf8 = catalog.FHeader.toUpper().contains(QLatin1String("CHARSET=UTF-8"));
    // Such a catalog is still a success: it carries its header, and lookups in it find nothing.
    if (!catalog.FDeclaresUtf8)
        return catalog;

    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The empty msgid (also with a plural form behind it) keys the header.
        if (FirstForm(raw[i].first).isEmpty())
            continue;
        // The forms are cut apart as bytes before decoding, so invalid UTF-8 in a later plural
        // form does not refuse the catalog.
        const auto id = DecodeUtf8(FirstForm(raw[i].first));
        const auto str = DecodeUtf8(FirstForm(raw[i].second));
        if (!id || !str)
            return Refuse(error, QStringLiteral("entry %1 is not valid UTF-8").arg(i));
        // An empty translation means none; of duplicate msgids the first one counts.
        if (!str->isEmpty() && !catalog.FEntries.contains(*id))
            catalog.FEntries.insert(*id, *str);
    }
    return catalog;
}

std::optional<QString> MoCatalog::Lookup(const QString& msgid) const {
    if (msgid.isEmpty())
        return std::nullopt;
    const auto it = FEntries.constFind(msgid);
    if (it == FEntries.constEnd())
        return std::nullopt;
    return *it;
}
