/*
 * Numbers names without regard to ASCII case and gathers sections by those numbers. TNameIndex
 * hashes views into chunks it owns, so a lookup lower-cases into a temporary buffer and only a new
 * name is kept. TSectionGroups is filled once, by a counting sort in its constructor, and its
 * lookups are then slices of one array.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// Chunks of kept names: large enough for many, never moved once made.
constexpr std::size_t ChunkSize = std::size_t(32) << 10;

// name lower-cased, in a buffer that usually needs no allocation.
using TLowered = QVarLengthArray<char, 128>;

QByteArrayView Lowered(QUtf8StringView name, TLowered& buffer) {
    buffer.resize(name.size());
    LowerCaseAsciiInto(name, buffer.data());
    return QByteArrayView(buffer.data(), buffer.size());
}

} // namespace

// ---- TNameIndex

int TNameIndex::Add(QUtf8StringView name) {
    TLowered buffer;
    const QByteArrayView lowered = Lowered(name, buffer);
    const auto it = FNumbers.constFind(lowered);
    if (it != FNumbers.constEnd())
        return *it;
    const int number = Count();
    // The key must view the kept copy, as lowered views a buffer that ends with this call. Adding
    // a, B, A gives 0, 1, 0.
    FNumbers.insert(Keep(lowered), number);
    return number;
}

int TNameIndex::Find(QUtf8StringView name) const {
    TLowered buffer;
    return FNumbers.value(Lowered(name, buffer), -1);
}

QByteArrayView TNameIndex::Keep(QByteArrayView text) {
    const auto size = std::size_t(text.size());
    // The rest of a chunk is given up when a name does not fit: with 32760 of 32768 bytes used, a
    // name of 10 starts a new chunk. A longer name than ChunkSize gets a chunk of exactly its
    // size.
    if (FChunks.empty() || FChunkSize - FChunkUsed < size) {
        FChunkSize = std::max(ChunkSize, size);
        FChunks.push_back(std::make_unique<char[]>(FChunkSize));
        FChunkUsed = 0;
    }
    char* copy = FChunks.back().get() + FChunkUsed;
    std::copy(text.data(), text.data() + size, copy);
    FChunkUsed += size;
    return QByteArrayView(copy, text.size());
}

// ---- TSectionGroups

TSectionGroups::TSectionGroups(const TIniEntryList& sections) {
    std::vector<int> groupOf;
    groupOf.reserve(std::size_t(sections.Count()));
    QByteArray storage;
    for (const TIniEntryAbstract* section : sections)
        groupOf.push_back(FNames.Add(section->NameView(storage)));
    // Counted, then placed: every group's sections in list order.
    FStarts.assign(std::size_t(FNames.Count()) + 1, 0);
    // Counts go one slot up so that the sums below become starts. Sections A, B, a have groups 0,
    // 1, 0: FStarts is 0, 2, 1, then 0, 2, 3, and FSections ends as A, a, B.
    for (const int group : groupOf)
        ++FStarts[std::size_t(group) + 1];
    for (std::size_t g = 1; g < FStarts.size(); ++g)
        FStarts[g] += FStarts[g - 1];
    // The write positions advance in a copy, because Group needs the starts unchanged.
    std::vector<std::size_t> next(FStarts.begin(), FStarts.end() - 1);
    FSections.resize(groupOf.size());
    for (std::size_t i = 0; i < groupOf.size(); ++i)
        FSections[next[std::size_t(groupOf[i])]++] =
            static_cast<TIniSection*>(sections.Items(int(i)));
}

std::span<TIniSection* const> TSectionGroups::Group(int group) const {
    const std::size_t start = FStarts[std::size_t(group)];
    return std::span<TIniSection* const>(FSections.data() + start,
                                         FStarts[std::size_t(group) + 1] - start);
}

std::span<TIniSection* const> TSectionGroups::Named(QUtf8StringView name) const {
    const int group = FNames.Find(name);
    return group < 0 ? std::span<TIniSection* const>() : Group(group);
}
