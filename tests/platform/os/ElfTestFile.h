/*
 * Builds a small ELF image in memory, in 32 or 64 bits and either byte order, and tells tests
 * where its fields lie. Set the public members first, then call Build(), which lays out file
 * header, data, section names and section headers in that order. The positions within section
 * headers are valid only after Build(), because it records where those headers start.
 */
#pragma once

#include <QByteArray>

#include <cstdint>

// A minimal ELF file with three sections (none, one named section holding
// data, the section-name table), for tests of readers that look for a section.
struct ElfTestFile {
    bool is64 = true;
    bool bigEndian = false;
    // The default is the section that ReadVersionResource looks for; a test sets another name to
    // get a file without it.
    QByteArray sectionName = "jx_version";
    QByteArray data;

    // Positions of fields, for tests that damage them.
    qsizetype sectionHeadersAt = 0;
    qsizetype SectionHeaderSize() const { return is64 ? 64 : 40; }
    qsizetype ShOffField() const { return is64 ? 40 : 32; }
    qsizetype ShNumField() const { return is64 ? 60 : 48; }
    qsizetype ShStrNdxField() const { return is64 ? 62 : 50; }
    // Offset and size fields of section header i.
    qsizetype OffsetField(int i) const {
        return sectionHeadersAt + i * SectionHeaderSize() + (is64 ? 24 : 16);
    }
    qsizetype SizeField(int i) const {
        return sectionHeadersAt + i * SectionHeaderSize() + (is64 ? 32 : 20);
    }
    qsizetype NameField(int i) const { return sectionHeadersAt + i * SectionHeaderSize(); }

    // Writes the low width bytes of value in the chosen byte order; higher bits are dropped. With
    // 0x0203 and width 2, big-endian uses shifts 8 and 0 and stores 02 03, little-endian stores 03
    // 02. The bytes must already exist.
    void Put(QByteArray& bytes, qsizetype at, std::uint64_t value, int width) const {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes[at + i] = char((value >> shift) & 0xFF);
        }
    }
    void PutAddress(QByteArray& bytes, qsizetype at, std::uint64_t value) const {
        Put(bytes, at, value, is64 ? 8 : 4);
    }

    QByteArray Build() {
        const qsizetype headerSize = is64 ? 64 : 52;
        QByteArray bytes(headerSize, '\0');
        bytes[0] = 0x7f;
        bytes[1] = 'E';
        bytes[2] = 'L';
        bytes[3] = 'F';
        // These identification bytes tell a reader the word size (2 for 64 bits), the byte order
        // (2 for big-endian) and the ELF version.
        bytes[4] = is64 ? 2 : 1;
        bytes[5] = bigEndian ? 2 : 1;
        bytes[6] = 1;
        const qsizetype dataAt = bytes.size();
        bytes += data;
        const qsizetype namesAt = bytes.size();
        // Names are found by their offset in this table. The leading NUL puts the section name at
        // 1; with the ten letters of "jx_version" and its NUL, ".shstrtab" starts at 12.
        const QByteArray names = QByteArray(1, '\0') + sectionName + '\0' + ".shstrtab" + '\0';
        bytes += names;
        // Aligns the section headers to 8 bytes, whatever the length of the data.
        while (bytes.size() % 8 != 0)
            bytes += '\0';
        sectionHeadersAt = bytes.size();
        bytes += QByteArray(3 * SectionHeaderSize(), '\0');
        // The file header can be completed only now that the place of the section headers is
        // known.
        PutAddress(bytes, ShOffField(), std::uint64_t(sectionHeadersAt));
        Put(bytes, is64 ? 58 : 46, std::uint64_t(SectionHeaderSize()), 2);
        Put(bytes, ShNumField(), 3, 2);
        Put(bytes, ShStrNdxField(), 2, 2);
        // Section 0 keeps its zeros, as ELF reserves it. Type 1 marks program data, type 3 a
        // string table.
        AddSection(bytes, 1, 1, 1, dataAt, data.size());
        AddSection(bytes, 2, 1 + sectionName.size() + 1, 3, namesAt, names.size());
        return bytes;
    }

private:
    void AddSection(QByteArray& bytes, int i, std::uint32_t name, std::uint32_t type,
                    qsizetype offset, qsizetype size) const {
        Put(bytes, NameField(i), name, 4);
        Put(bytes, NameField(i) + 4, type, 4);
        PutAddress(bytes, OffsetField(i), std::uint64_t(offset));
        PutAddress(bytes, SizeField(i), std::uint64_t(size));
    }
};
