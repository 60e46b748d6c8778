// The version resource: bytes as a resource (the block queries directly), and
// as a file, either as they are (the ELF reader) or placed in the "jx_version"
// section of a small ELF file -> TApplicationInfo and ReadFileVersionNumbers.
#include "fuzz/FuzzSupport.h"
#include "libs/jxkit/src/u_jxVersionInfo.h"
#include "platform/os/VersionResource.h"
#include "platform/rtl/Exceptions.h"

#include <QtEndian>

#include <functional>
#include <optional>

namespace {

// A 64-bit little-endian ELF file with three sections: none, "jx_version"
// holding resource, and the section-name table.
QByteArray ElfWith(const QByteArray& resource) {
    // The length is given because the text starts with a NUL. It counts 22 written characters plus
    // the literal's own terminator, and puts "jx_version" at offset 1 and ".shstrtab" at offset
    // 12, the name offsets the section headers below use.
    const QByteArray names = QByteArray("\0jx_version\0.shstrtab\0", 23);
    const qsizetype resourceAt = 64;
    const qsizetype namesAt = resourceAt + resource.size();
    // Rounded up to a multiple of 8 for the section headers. With a resource of 100 bytes the
    // names start at 164 and end at 187, so the headers start at 192.
    const qsizetype headersAt = (namesAt + names.size() + 7) & ~qsizetype(7);
    QByteArray elf(headersAt + 3 * 64, '\0');
    // Writes the low width bytes of value at position at, lowest byte first, whatever the byte
    // order of the machine. The caller keeps at + width inside the buffer.
    auto put = [&](qsizetype at, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            elf[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    // The literal is in two pieces because E is a hex digit: written as one, the escape would take
    // it in as part of the number.
    elf.replace(0, 4,
                "\x7f"
                "ELF");
    put(4, 2, 1);    // 64-bit
    put(5, 1, 1);    // little-endian
    put(6, 1, 1);    // version
    put(0x10, 1, 2); // relocatable
    put(0x12, 62, 2);
    put(0x14, 1, 4);
    // The ELF header's link to the section headers: their offset here, then below the header size,
    // the size of one entry (64), the number of entries (3) and the index of the section that
    // holds the names (2).
    put(0x28, std::uint64_t(headersAt), 8);
    put(0x34, 64, 2);
    put(0x3A, 64, 2);
    put(0x3C, 3, 2);
    put(0x3E, 2, 2);
    // Both replacements put in as many bytes as they take out, so the offsets worked out above
    // stay right.
    elf.replace(resourceAt, resource.size(), resource);
    elf.replace(namesAt, names.size(), names);
    // Fills one 64-byte section header. Header 0 is never written and stays all zeros, as ELF
    // wants for its first entry.
    const auto section = [&](int index, std::uint32_t name, std::uint32_t type, qsizetype offset,
                             qsizetype size) {
        const qsizetype at = headersAt + 64 * index;
        put(at, name, 4);
        put(at + 4, type, 4);
        put(at + 24, std::uint64_t(offset), 8);
        put(at + 32, std::uint64_t(size), 8);
        put(at + 48, 1, 8);
    };
    // Type 1 is plain program data, type 3 a string table.
    section(1, 1, 1, resourceAt, resource.size());
    section(2, 12, 3, namesAt, names.size());
    return elf.left(headersAt + 3 * 64);
}

const QString kTranslation = QStringLiteral("\\VarFileInfo\\Translation\\");

// Builds the name of the string table from the first language and code page pair of the
// translation list, or gives nothing when the list is absent or shorter than one pair. Further
// pairs are ignored.
std::optional<QString> LanguageKey(const QByteArray& resource) {
    const auto table = QueryVersionValue(resource, kTranslation);
    if (!table || table->size() < 4)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(table->constData());
    // Each half is padded to four hex digits, language first: the bytes 09 04 B0 04 give
    // "040904b0".
    return QStringLiteral("%1%2")
        .arg(qFromLittleEndian<quint16>(p), 4, 16, QLatin1Char('0'))
        .arg(qFromLittleEndian<quint16>(p + 2), 4, 16, QLatin1Char('0'));
}

// Holds the query functions against each other on any bytes, well formed or not. No particular
// value is expected, only that the answers agree and fit inside the resource.
void CheckQueries(const QByteArray& resource) {
    QStringList paths = {QStringLiteral("\\"), kTranslation, QStringLiteral("\\StringFileInfo"),
                         QStringLiteral("\\VarFileInfo"), QStringLiteral("\\\\\\")};
    // The named strings can be asked for only when the resource says which table they are in.
    if (const auto key = LanguageKey(resource)) {
        for (const char* name :
             {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
              "OriginalFileName", "ProductName", "ProductVersion", "Comments", "Nope"})
            paths.append(QStringLiteral("\\StringFileInfo\\") + *key + QLatin1Char('\\') +
                         QLatin1String(name));
    }
    for (const QString& path : paths) {
        const auto value = QueryVersionValue(resource, path);
        const auto text = QueryVersionText(resource, path);
        FUZZ_CHECK(value.has_value() == text.has_value(), path);
        FUZZ_CHECK(!value || value->size() <= resource.size(), path);
        // Keys compare ignoring case.
        FUZZ_CHECK(QueryVersionValue(resource, path.toUpper()) == value, path);
        // The text is UTF-16, two bytes a character, so it can't need more bytes than the raw
        // value it was taken from.
        if (text)
            FUZZ_CHECK(!text->contains(QChar(0)) && text->size() * 2 <= value->size(), path);
    }
    const auto fixed = QueryFixedFileVersion(resource);
    const auto root = QueryVersionValue(resource, QStringLiteral("\\"));
    // 52 bytes is the size of the fixed file information, which is the value of the root block.
    FUZZ_CHECK(!fixed || (root && root->size() >= 52), QStringLiteral("fixed file information"));
}

// Runs call; with AllowExceptions false it must not raise, with true only the
// system's own exceptions may escape.
template <typename Call>
void Guarded(bool allowExceptions, const char* what, Call call) {
    // An Exception ends here either way. A caller that has to know whether one was raised must
    // make the call itself, as CheckFile does for files without a string table.
    try {
        call();
    } catch (const Exception& e) {
        FUZZ_CHECK(allowExceptions, QString::fromLatin1(what) + QStringLiteral(" raised ") +
                                        e.ClassName() + QStringLiteral(": ") + e.Message());
    }
}

// Checks every way of reading version data from one file against the resource that
// ReadVersionResource finds in it. With known false, expectedResource is ignored and the readers
// are only held against each other.
void CheckFile(const QString& path, const QByteArray& expectedResource, bool known,
               bool allowExceptions) {
    const QByteArray resource = ReadVersionResource(path);
    if (known)
        FUZZ_CHECK(resource == expectedResource, QStringLiteral("resource read from the ELF file"));
    const auto fixed = resource.isEmpty() ? std::nullopt : QueryFixedFileVersion(resource);

    auto info = std::make_shared<TApplicationInfo>(path);
    std::shared_ptr<IFileVersionInfo> reference = info;
    reference->SetAllowExceptions(allowExceptions);
    FUZZ_CHECK(reference->HasVersionInfo() == !resource.isEmpty(),
               QStringLiteral("HasVersionInfo"));
    FUZZ_CHECK(reference->GetFilename() == path, QStringLiteral("GetFilename"));
    FUZZ_CHECK(reference->GetFileDir() == Fuzz::TempDir(), reference->GetFileDir());

    TVersionNumbers numbers;
    // A value planted to show that a failing call clears the numbers and doesn't just leave them
    // alone.
    numbers.Major = 99;
    FUZZ_CHECK(reference->GetFileVersionNumbers(numbers) == fixed.has_value() &&
                   numbers.IsValid == fixed.has_value(),
               QStringLiteral("GetFileVersionNumbers"));
    if (fixed) {
        // Each 32-bit half holds two numbers, the upper one first: fileVersionMS 0x00020005 is
        // major 2, minor 5.
        FUZZ_CHECK(numbers.Major == int(fixed->fileVersionMS >> 16) &&
                       numbers.Minor == int(fixed->fileVersionMS & 0xFFFF) &&
                       numbers.Release == int(fixed->fileVersionLS >> 16) &&
                       numbers.Build == int(fixed->fileVersionLS & 0xFFFF),
                   QStringLiteral("numbers"));
    } else {
        FUZZ_CHECK(numbers.Major == 0 && numbers.Minor == 0 && numbers.Release == 0 &&
                       numbers.Build == 0,
                   QStringLiteral("numbers cleared"));
    }
    // The argument equals the number of dots shown, so 0 gives the major number alone and 3 gives
    // all four. With fixed information 4 and above must raise EApplicationInfo; without it every
    // count gives the placeholder text. 255 is the largest value the parameter can take.
    for (int parts : {0, 1, 2, 3, 4, 7, 255}) {
        try {
            const QString shown = reference->GetFileVersionString(std::uint8_t(parts));
            FUZZ_CHECK(parts <= 3 || !fixed, QStringLiteral("part count %1 accepted").arg(parts));
            if (!fixed)
                FUZZ_CHECK(shown == QStringLiteral("<no version information>"), shown);
            else
                FUZZ_CHECK(shown.count(u'.') == parts, shown);
        } catch (const EApplicationInfo& e) {
            FUZZ_CHECK(fixed && parts > 3, e.Message());
        }
    }

    // The texts: all come from one reading of the string table.
    std::optional<QString> key = resource.isEmpty() ? std::nullopt : LanguageKey(resource);
    // Dereferences key, so it may be called only when there is one. A name missing from the table
    // is expected as an empty text.
    const auto expectedText = [&](const char* name) -> QString {
        return QueryVersionText(resource, QStringLiteral("\\StringFileInfo\\") + *key +
                                              QLatin1Char('\\') + QLatin1String(name))
            .value_or(QString());
    };
    const std::pair<const char*, std::function<QString()>> texts[] = {
        {"FileDescription", [&] { return reference->GetFileDescription(); }},
        {"FileVersion", [&] { return reference->GetFileVersion(); }},
        {"ProductName", [&] { return reference->GetProductName(); }},
        {"ProductVersion", [&] { return reference->GetProductVersion(); }},
        {"CompanyName", [&] { return reference->GetCompanyName(); }},
        {"LegalCopyright", [&] { return reference->GetLegalCopyRight(); }},
        {"InternalName", [&] { return reference->GetInternalName(); }},
        {"OriginalFileName", [&] { return reference->GetOriginalFilename(); }},
    };
    for (const auto& [name, get] : texts) {
        Guarded(allowExceptions, name, [&, name = name, get = get] {
            const QString text = get();
            if (key)
                FUZZ_CHECK(text == expectedText(name),
                           QLatin1String(name) + QStringLiteral(": ") + Fuzz::Escaped(text));
            else
                FUZZ_CHECK(text.isEmpty(), QLatin1String(name));
        });
        // The getter has already run once inside Guarded. It must raise on this second call too,
        // so a failed reading may not be remembered as a good but empty one.
        if (allowExceptions && !key) {
            bool raised = false;
            try {
                get();
            } catch (const Exception&) {
                raised = true;
            }
            FUZZ_CHECK(
                raised,
                QStringLiteral("no string table, but %1 raised nothing").arg(QLatin1String(name)));
        }
    }

    // Unlike GetFileVersionNumbers, which clears its result on failure, this function must leave
    // its outputs as they were; -1 can't come from a 16-bit version part.
    std::int32_t major = -1, minor = -1, release = -1, build = -1;
    const bool read = ReadFileVersionNumbers(path, major, minor, release, build);
    FUZZ_CHECK(read == fixed.has_value(), QStringLiteral("ReadFileVersionNumbers"));
    if (!read)
        FUZZ_CHECK(major == -1 && minor == -1 && release == -1 && build == -1,
                   QStringLiteral("outputs touched"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    return 0;
}

// Flags: bit 0 the bytes placed in an ELF file's section (else the file is the
// bytes as they are); bit 1 AllowExceptions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Input input(data, size);
    const bool wrap = input.flags & 1;
    const bool allowExceptions = input.flags & 2;
    // The queries get the raw bytes in both modes, before any file is involved.
    CheckQueries(input.rest);
    if (wrap) {
        // Only a resource that isn't empty, fits a 16-bit length and has a readable root block
        // must come back from the file unchanged. For anything else the reader has to return
        // nothing.
        const bool wellFormed = !input.rest.isEmpty() && input.rest.size() <= 0xFFFF &&
                                QueryVersionValue(input.rest, QStringLiteral("\\")).has_value();
        const QString path = Fuzz::WriteFile(QStringLiteral("x.elf"), ElfWith(input.rest));
        CheckFile(path, wellFormed ? input.rest : QByteArray(), true, allowExceptions);
    } else {
        const QString path = Fuzz::WriteFile(QStringLiteral("x.elf"), input.rest);
        // Arbitrary bytes may happen to form an ELF file with a resource of its own, so no result
        // is foretold here.
        CheckFile(path, QByteArray(), false, allowExceptions);
    }
    return 0;
}
