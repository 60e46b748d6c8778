#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

#include "platform/rtl/TextFile.h"

namespace {

// A string that shares no characters with text kept elsewhere: one made by
// QString::fromRawData has no capacity of its own, so it is copied.
QString OwnedCopy(const QString& text) {
    if (text.capacity() == 0 && !text.isEmpty())
        return QString(text.constData(), text.size());
    return text;
}

} // namespace

TIniEntryAbstract::TIniEntryAbstract(const QString& line)
    : FLine(line) {}

TIniEntryAbstract::~TIniEntryAbstract() = default;

void* TIniEntryAbstract::operator new(std::size_t size) {
    return ::operator new(size);
}

void TIniEntryAbstract::operator delete(void* memory) noexcept {
    ::operator delete(memory);
}

void TIniEntryAbstract::operator delete(TIniEntryAbstract* entry, std::destroying_delete_t) {
    const bool pooled = entry->FPool != nullptr;
    entry->~TIniEntryAbstract();
    if (!pooled)
        ::operator delete(entry);
}

QString TIniEntryAbstract::Line() const {
    return OwnedCopy(FLine);
}

QString TIniEntryAbstract::Comment() const {
    return OwnedCopy(FComment);
}

QStringView TIniEntryAbstract::NameView(QString& storage) const {
    storage = NameOnly();
    return storage;
}

void TIniEntryList::Sort(std::shared_ptr<IQSDataHandler> dataHandler) {
    QuickSort(0, Count() - 1, std::move(dataHandler));
}

// ---- TIniEntryPool

namespace {

// Blocks grow from small to large pages' size, so a small file takes little.
constexpr std::size_t SmallBlock = std::size_t(16) << 10;
constexpr std::size_t LargeBlock = std::size_t(2) << 20;
constexpr std::size_t Alignment = alignof(std::max_align_t);

} // namespace

TIniEntryPool::~TIniEntryPool() {
    for (const TBlock& block : FBlocks) {
        if (block.Large)
            ::operator delete(block.Memory, std::align_val_t(LargeBlock));
        else
            ::operator delete(block.Memory);
    }
}

void* TIniEntryPool::Allocate(std::size_t size) {
    size = (size + Alignment - 1) & ~(Alignment - 1);
    if (std::size_t(FEnd - FNext) < size)
        AddBlock(std::max(size, std::clamp(FAllocated, SmallBlock, LargeBlock)));
    void* memory = FNext;
    FNext += size;
    return memory;
}

void TIniEntryPool::AddBlock(std::size_t size) {
    FBlocks.reserve(FBlocks.size() + 1);
    const bool large = size >= LargeBlock;
    auto* memory = static_cast<std::byte*>(
        large ? ::operator new(size, std::align_val_t(LargeBlock)) : ::operator new(size));
    FBlocks.push_back({memory, large});
    if (large)
        AdviseLargePages(memory, qsizetype(size));
    FAllocated += size;
    FNext = memory;
    FEnd = memory + size;
}
