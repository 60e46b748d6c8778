#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The binary layout of a Windows version resource (VS_VERSIONINFO: the fixed
// file information, then StringFileInfo with its string tables and VarFileInfo
// with the translation table), little-endian UTF-16, every block aligned to 4
// bytes from the start of the resource. Everything is constexpr, so that the
// build can place a resource in the executable as plain data.
namespace VersionResourceLayout {

struct StringEntry {
    std::u16string_view key;
    std::u16string_view value;
};

struct StringTable {
    std::u16string_view key; // language and code page as 8 hex digits, e.g. "040904b0"
    std::span<const StringEntry> strings;
};

struct Translation {
    std::uint16_t language;
    std::uint16_t codePage;
};

struct Description {
    std::array<std::uint16_t, 4> fileVersion;
    std::array<std::uint16_t, 4> productVersion;
    std::span<const StringTable> tables;
    std::span<const Translation> translations;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr std::uint16_t kFixedFileInfoSize = 52;

// Writes the bytes, or only counts them when out is null.
class Writer final {
public:
    constexpr explicit Writer(unsigned char* out)
        : FOut(out) {}

    constexpr std::size_t Size() const { return FPos; }

    constexpr void Byte(std::uint8_t b) {
        if (FOut)
            FOut[FPos] = b;
        ++FPos;
    }
    constexpr void Word(std::uint16_t w) {
        Byte(std::uint8_t(w & 0xFF));
        Byte(std::uint8_t(w >> 8));
    }
    constexpr void Dword(std::uint32_t d) {
        Word(std::uint16_t(d & 0xFFFF));
        Word(std::uint16_t(d >> 16));
    }
    constexpr void Text(std::u16string_view s) {
        for (char16_t c : s)
            Word(std::uint16_t(c));
        Word(0);
    }
    constexpr void Align() {
        while (FPos % 4 != 0)
            Byte(0);
    }

    // Starts a block (length patched by End): header, key, padding.
    constexpr std::size_t Begin(std::uint16_t valueLength, std::uint16_t type,
                                std::u16string_view key) {
        Align();
        const std::size_t start = FPos;
        Word(0);
        Word(valueLength);
        Word(type);
        Text(key);
        Align();
        return start;
    }
    constexpr void End(std::size_t start) {
        const std::size_t length = FPos - start;
        if (FOut) {
            FOut[start] = std::uint8_t(length & 0xFF);
            FOut[start + 1] = std::uint8_t((length >> 8) & 0xFF);
        }
    }

private:
    unsigned char* FOut;
    std::size_t FPos = 0;
};

constexpr std::uint32_t High(const std::array<std::uint16_t, 4>& v) {
    return std::uint32_t(v[0]) << 16 | v[1];
}
constexpr std::uint32_t Low(const std::array<std::uint16_t, 4>& v) {
    return std::uint32_t(v[2]) << 16 | v[3];
}

constexpr void WriteFixedFileInfo(Writer& w, const Description& d) {
    w.Dword(kFixedFileInfoSignature);
    w.Dword(0x00010000); // structure version 1.0
    w.Dword(High(d.fileVersion));
    w.Dword(Low(d.fileVersion));
    w.Dword(High(d.productVersion));
    w.Dword(Low(d.productVersion));
    w.Dword(0x3F);       // flags mask
    w.Dword(0);          // flags
    w.Dword(0x00040004); // VOS_NT_WINDOWS32
    w.Dword(1);          // VFT_APP
    w.Dword(0);          // subtype
    w.Dword(0);          // date, high
    w.Dword(0);          // date, low
}

constexpr void Write(Writer& w, const Description& d) {
    const std::size_t root = w.Begin(kFixedFileInfoSize, 0, u"VS_VERSION_INFO");
    WriteFixedFileInfo(w, d);
    const std::size_t stringInfo = w.Begin(0, 1, u"StringFileInfo");
    for (const StringTable& table : d.tables) {
        const std::size_t tableStart = w.Begin(0, 1, table.key);
        for (const StringEntry& entry : table.strings) {
            const std::size_t start = w.Begin(std::uint16_t(entry.value.size() + 1), 1, entry.key);
            w.Text(entry.value);
            w.End(start);
        }
        w.End(tableStart);
    }
    w.End(stringInfo);
    const std::size_t varInfo = w.Begin(0, 1, u"VarFileInfo");
    const std::size_t var = w.Begin(std::uint16_t(d.translations.size() * 4), 0, u"Translation");
    for (const Translation& t : d.translations) {
        w.Word(t.language);
        w.Word(t.codePage);
    }
    w.End(var);
    w.End(varInfo);
    w.End(root);
}

constexpr std::size_t SizeOf(const Description& d) {
    Writer counter(nullptr);
    Write(counter, d);
    return counter.Size();
}

template <std::size_t N>
constexpr std::array<unsigned char, N> Build(const Description& d) {
    std::array<unsigned char, N> bytes{};
    Writer writer(bytes.data());
    Write(writer, d);
    return bytes;
}

} // namespace VersionResourceLayout
