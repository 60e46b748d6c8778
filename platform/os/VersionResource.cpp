/*
 * Fetches a Windows-style version resource from an ELF file or from the running program's own
 * memory, and answers queries on it. Both readers hand out the raw bytes only when RootBlock
 * accepts them, and an empty array otherwise. The queries take those bytes, walk the nested blocks
 * from the root along a path and cut out the value found. Nothing is kept between calls, so each
 * query parses again, and positions count from the start of the resource.
 */
#include "platform/os/VersionResource.h"

#include "platform/os/VersionResourceLayout.h"

#include <QFile>
#include <QStringList>

namespace {

// ELF -----------------------------------------------------------------------

constexpr std::uint32_t kSectionNoBits = 8;
// A version resource's lengths are 16-bit.
constexpr std::uint64_t kMaxResourceSize = 0xFFFF;
// Section names are short; a longer one cannot be ours.
constexpr std::uint64_t kMaxNameTableRead = 1 << 20;
// Far more section headers than any executable has.
constexpr std::uint64_t kMaxSectionHeaderBytes = 16 << 20;

// Finds one section of an ELF file by name. ReadHeader must have returned true before FindSection
// is called, because the latter relies on the table position and sizes checked there. The QFile is
// only referenced and must outlive this object.
class ElfFile final {
public:
    explicit ElfFile(QFile& file)
        : FFile(file) {}

    bool ReadHeader() {
        FSize = std::uint64_t(FFile.size());
        // 64 bytes hold the header of a 64-bit file; that of a 32-bit file takes 52.
        const QByteArray ident = Read(0, 64);
        if (ident.size() < 52 || !ident.startsWith("\x7f"
                                                   "ELF"))
            return false;
        // Byte 4 tells the class (1 for 32-bit, 2 for 64-bit) and byte 5 the byte order (1 little,
        // 2 big). Both must be known before Get reads any field.
        F64 = ident[4] == 2;
        FBigEndian = ident[5] == 2;
        if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
            return false;
        if (F64 && ident.size() < 64)
            return false;
        FShOff = F64 ? Get(ident, 0x28, 8) : Get(ident, 0x20, 4);
        FShEntSize = Get(ident, F64 ? 0x3A : 0x2E, 2);
        FShNum = Get(ident, F64 ? 0x3C : 0x30, 2);
        FShStrNdx = Get(ident, F64 ? 0x3E : 0x32, 2);
        // The minimum entry size keeps the fixed offsets in SectionAt inside each header, and the
        // index check does the same for the name table's header. Count and entry size are 16-bit
        // values, so their product cannot overflow.
        return FShOff != 0 && FShNum != 0 && FShEntSize >= (F64 ? 64u : 40u) &&
               FShStrNdx < FShNum && FShNum * FShEntSize <= kMaxSectionHeaderBytes &&
               Fits(FShOff, FShNum * FShEntSize);
    }

    QByteArray FindSection(const char* wanted) {
        const QByteArray headers = Read(FShOff, FShNum * FShEntSize);
        // A read can come back short; SectionAt indexes the bytes without checking, so the table
        // must be complete.
        if (std::uint64_t(headers.size()) != FShNum * FShEntSize)
            return QByteArray();
        const Section names = SectionAt(headers, FShStrNdx);
        if (names.type == kSectionNoBits || !Fits(names.offset, names.size))
            return QByteArray();
        // Names beyond the part read come back empty from NameAt and so match nothing.
        const QByteArray nameTable = Read(names.offset, std::min(names.size, kMaxNameTableRead));
        for (std::uint64_t i = 0; i < FShNum; ++i) {
            const Section s = SectionAt(headers, i);
            if (NameAt(nameTable, s.name) != wanted)
                continue;
            // The first section of that name decides: when it is unusable, the search does not go
            // on to a later one.
            if (s.type == kSectionNoBits || s.size == 0 || s.size > kMaxResourceSize ||
                !Fits(s.offset, s.size))
                return QByteArray();
            return Read(s.offset, s.size);
        }
        return QByteArray();
    }

private:
    struct Section {
        std::uint64_t name, type, offset, size;
    };

    Section SectionAt(const QByteArray& headers, std::uint64_t index) const {
        const qsizetype at = qsizetype(index * FShEntSize);
        // Sizes and offsets are 8 bytes wide here and 4 in the 32-bit layout, which moves the
        // later fields.
        if (F64)
            return {Get(headers, at, 4), Get(headers, at + 4, 4), Get(headers, at + 24, 8),
                    Get(headers, at + 32, 8)};
        return {Get(headers, at, 4), Get(headers, at + 4, 4), Get(headers, at + 16, 4),
                Get(headers, at + 20, 4)};
    }

    static QByteArray NameAt(const QByteArray& table, std::uint64_t offset) {
        if (offset >= std::uint64_t(table.size()))
            return QByteArray();
        const qsizetype end = table.indexOf('\0', qsizetype(offset));
        // A name without its closing zero inside the table is treated as no name.
        if (end < 0)
            return QByteArray();
        return table.mid(qsizetype(offset), end - qsizetype(offset));
    }

    // Callers check that at + width lies inside bytes.
    std::uint64_t Get(const QByteArray& bytes, qsizetype at, int width) const {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            // Takes the most significant byte first. The bytes 01 02 give 0x0102 in a big-endian
            // file and 0x0201 in a little-endian one.
            const int index = FBigEndian ? i : width - 1 - i;
            v = v << 8 | std::uint8_t(bytes[at + index]);
        }
        return v;
    }

    bool Fits(std::uint64_t offset, std::uint64_t size) const {
        // Subtracting instead of adding keeps a huge offset or size from wrapping round and
        // passing the test.
        return offset <= FSize && size <= FSize - offset;
    }

    QByteArray Read(std::uint64_t offset, std::uint64_t size) {
        if (!Fits(offset, size) || !FFile.seek(qint64(offset)))
            return QByteArray();
        return FFile.read(qint64(size));
    }

    QFile& FFile;
    std::uint64_t FSize = 0;
    bool F64 = false;
    bool FBigEndian = false;
    std::uint64_t FShOff = 0, FShEntSize = 0, FShNum = 0, FShStrNdx = 0;
};

// VS_VERSIONINFO blocks -------------------------------------------------------

struct Block {
    qsizetype end = 0; // first byte after the block
    QString key;
    qsizetype value = 0; // start of the value
    qsizetype valueBytes = 0;
    qsizetype children = 0; // start of the first child
};

constexpr qsizetype Align4(qsizetype at) {
    // Rounds up to a multiple of four: 38 gives 40, and 40 stays 40.
    return (at + 3) & ~qsizetype(3);
}

std::uint16_t WordAt(const QByteArray& data, qsizetype at) {
    // Resource words are little-endian whatever the byte order of the ELF file. Callers make sure
    // that both bytes exist.
    return std::uint16_t(std::uint8_t(data[at]) | std::uint8_t(data[at + 1]) << 8);
}

// The block at start, which must end by limit.
std::optional<Block> ParseBlock(const QByteArray& data, qsizetype start, qsizetype limit) {
    // A block opens with three words: its total length, the length of its value and its type. A
    // length under 6 could not even cover them, and refusing it also guarantees that FindChild
    // moves forward.
    if (start < 0 || start + 6 > limit)
        return std::nullopt;
    const qsizetype length = WordAt(data, start);
    if (length < 6 || start + length > limit)
        return std::nullopt;
    Block block;
    block.end = start + length;
    const qsizetype valueLength = WordAt(data, start + 2);
    const bool text = WordAt(data, start + 4) == 1;
    qsizetype at = start + 6;
    for (;; at += 2) {
        // The key must find its closing zero before the block ends.
        if (at + 2 > block.end)
            return std::nullopt;
        const std::uint16_t c = WordAt(data, at);
        if (c == 0)
            break;
        block.key += QChar(c);
    }
    // The value starts at the next multiple of four after the key. For the root, the 15 characters
    // of "VS_VERSION_INFO" fill bytes 6 to 35, the zero 36 and 37, and the value starts at 40.
    block.value = Align4(at + 2);
    // A text value gives its length in characters of two bytes, so 5 means 10 bytes; a binary one
    // gives it in bytes.
    block.valueBytes = text ? valueLength * 2 : valueLength;
    if (block.value + block.valueBytes > block.end)
        return std::nullopt;
    // May lie at or past the end when there are no children; the loop in FindChild then does not
    // run.
    block.children = Align4(block.value + block.valueBytes);
    return block;
}

std::optional<Block> FindChild(const QByteArray& data, const Block& parent, const QString& key) {
    for (qsizetype at = parent.children; at < parent.end;) {
        const auto child = ParseBlock(data, at, parent.end);
        // Without a valid length the next sibling cannot be located, so a damaged child ends the
        // search.
        if (!child)
            return std::nullopt;
        if (child->key.compare(key, Qt::CaseInsensitive) == 0)
            return child;
        // The padding between siblings is not part of a child's length.
        at = Align4(child->end);
    }
    return std::nullopt;
}

std::optional<Block> RootBlock(const QByteArray& resource) {
    auto root = ParseBlock(resource, 0, resource.size());
    // The root's key must match exactly, while FindChild ignores letter case.
    if (!root || root->key != QLatin1String("VS_VERSION_INFO"))
        return std::nullopt;
    return root;
}

std::optional<Block> FindBlock(const QByteArray& resource, const QString& path) {
    auto block = RootBlock(resource);
    // Empty parts are skipped, so "\" names the root itself and "\VarFileInfo\Translation" goes
    // down two levels.
    const QStringList keys = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& key : keys) {
        if (!block)
            break;
        block = FindChild(resource, *block, key);
    }
    return block;
}

} // namespace

// The linker marks where a section named as a C identifier begins and ends;
// weak, so a program without the section links and sees none.
extern "C" {
extern const char __start_jx_version[] __attribute__((weak));
extern const char __stop_jx_version[] __attribute__((weak));
}

QByteArray OwnVersionResource() {
    const char* start = __start_jx_version;
    const char* stop = __stop_jx_version;
    // An undefined weak symbol has a null address, which is how a program without the section
    // shows here.
    if (!start || !stop || stop <= start || std::uint64_t(stop - start) > kMaxResourceSize)
        return QByteArray();
    // Copies the bytes, so the result does not point into the program's image.
    const QByteArray resource(start, stop - start);
    return RootBlock(resource) ? resource : QByteArray();
}

QByteArray ReadVersionResource(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    ElfFile elf(file);
    if (!elf.ReadHeader())
        return QByteArray();
    const QByteArray resource = elf.FindSection(kVersionResourceSection);
    return RootBlock(resource) ? resource : QByteArray();
}

std::optional<QByteArray> QueryVersionValue(const QByteArray& resource, const QString& path) {
    const auto block = FindBlock(resource, path);
    // No value means the path was not found; a block that exists with an empty value gives an
    // empty array instead.
    if (!block)
        return std::nullopt;
    return resource.mid(block->value, block->valueBytes);
}

std::optional<QString> QueryVersionText(const QByteArray& resource, const QString& path) {
    const auto value = QueryVersionValue(resource, path);
    if (!value)
        return std::nullopt;
    QString text;
    // Stops at the first zero or at the end of the value, so a text without a closing zero is read
    // whole and an odd last byte is ignored.
    for (qsizetype at = 0; at + 1 < value->size(); at += 2) {
        const std::uint16_t c = WordAt(*value, at);
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

std::optional<FixedFileVersion> QueryFixedFileVersion(const QByteArray& resource) {
    const auto value = QueryVersionValue(resource, QStringLiteral("\\"));
    // The size is checked before dword reads at fixed offsets, since WordAt does no checking of
    // its own.
    if (!value || value->size() < VersionResourceLayout::kFixedFileInfoSize)
        return std::nullopt;
    auto dword = [&](qsizetype at) {
        // The low word comes first: the words 0x0002, 0x0001 give 0x00010002.
        return std::uint32_t(WordAt(*value, at)) | std::uint32_t(WordAt(*value, at + 2)) << 16;
    };
    if (dword(0) != VersionResourceLayout::kFixedFileInfoSignature)
        return std::nullopt;
    // In VS_FIXEDFILEINFO these offsets hold the file version and then the product version, each
    // with its high half first.
    return FixedFileVersion{dword(8), dword(12), dword(16), dword(20)};
}
