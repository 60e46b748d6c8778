/*
 * Numbers names without regard to ASCII case, then uses those numbers to lay a list's sections out
 * group by group. Each lookup lower-cases into a temporary buffer; only a name not seen before is
 * copied into lasting memory. The grouping is a counting sort, so sections that share a name keep
 * their list order.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// Chunks of kept names: large enough for many, never moved once made.
constexpr std::size_t ChunkSize = std::size_t(32) << 10;

// name lower-cased, in a buffer that usually needs no allocation.
using TLowered = QVarLengthArray<char16_t, 128>;

QStringView Lowered(QAnyStringView name, TLowered& buffer) {
    buffer.resize(name.size());
    LowerCaseAsciiInto(name, buffer.data());
    return QStringView(buffer.data(), buffer.size());
}

} // namespace

// ---- TNameIndex

int TNameIndex::Add(QAnyStringView name) {
    TLowered buffer;
    const QStringView lowered = Lowered(name, buffer);
    const auto it = FNumbers.constFind(lowered);
    if (it != FNumbers.constEnd())
        return *it;
    const int number = Count();
    // The key must view the kept copy, as lowered points into a buffer that ends with this call.
    FNumbers.insert(Keep(lowered), number);
    return number;
}

int TNameIndex::Find(QAnyStringView name) const {
    TLowered buffer;
    return FNumbers.value(Lowered(name, buffer), -1);
}

QStringView TNameIndex::Keep(QStringView text) {
    const auto size = std::size_t(text.size());
    // Sizes count char16_t units. The rest of a full chunk is given up, and a text longer than
    // ChunkSize gets a chunk of exactly its length.
    if (FChunks.empty() || FChunkSize - FChunkUsed < size) {
        FChunkSize = std::max(ChunkSize, size);
        FChunks.push_back(std::make_unique<char16_t[]>(FChunkSize));
        FChunkUsed = 0;
    }
    char16_t* copy = FChunks.back().get() + FChunkUsed;
    std::copy(text.utf16(), text.utf16() + size, copy);
    FChunkUsed += size;
    return QStringView(copy, text.size());
}

// ---- TSectionGroups

TSectionGroups::TSectionGroups(const TIniEntryList& sections) {
    std::vector<int> groupOf;
    groupOf.reserve(std::size_t(sections.Count()));
    QString storage;
    for (const TIniEntryAbstract* section : sections)
        groupOf.push_back(FNames.Add(section->NameView(storage)));
    // Counted, then placed: every group's sections in list order.
    FStarts.assign(std::size_t(FNames.Count()) + 1, 0);
    // Counted one slot to the right, so that the running sum yields starts: groups 0, 1, 0 give 0,
    // 2, 1 and then 0, 2, 3.
    for (const int group : groupOf)
        ++FStarts[std::size_t(group) + 1];
    for (std::size_t g = 1; g < FStarts.size(); ++g)
        FStarts[g] += FStarts[g - 1];
    // A copy moves on as sections are placed, since Group() still needs FStarts. The cast below is
    // unchecked: the list must hold only TIniSection entries.
    std::vector<std::size_t> next(FStarts.begin(), FStarts.end() - 1);
    FSections.resize(groupOf.size());
    for (std::size_t i = 0; i < groupOf.size(); ++i)
        FSections[next[std::size_t(groupOf[i])]++] =
            static_cast<TIniSection*>(sections.Items(int(i)));
}

// group must lie in 0 to Count() - 1; the sections still belong to the list.
std::span<TIniSection* const> TSectionGroups::Group(int group) const {
    const std::size_t start = FStarts[std::size_t(group)];
    return std::span<TIniSection* const>(FSections.data() + start,
                                         FStarts[std::size_t(group) + 1] - start);
}

std::span<TIniSection* const> TSectionGroups::Named(QAnyStringView name) const {
    // Needs FNames, so call it before TakeNames() moves them out.
    const int group = FNames.Find(name);
    return group < 0 ? std::span<TIniSection* const>() : Group(group);
}
