#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

#include "platform/rtl/TextFile.h"

#include <memory>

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

TIniEntryAbstract::~TIniEntryAbstract() {
    if (FOwnsComment)
        std::unique_ptr<QString> ends(FComment);
}

void* TIniEntryAbstract::operator new(std::size_t size) {
    return ::operator new(size);
}

void TIniEntryAbstract::operator delete(void* memory) noexcept {
    ::operator delete(memory);
}

void TIniEntryAbstract::operator delete(TIniEntryAbstract* entry, std::destroying_delete_t) {
    const bool pooled = entry->FPooled;
    entry->~TIniEntryAbstract();
    if (!pooled)
        ::operator delete(entry);
}

QString TIniEntryAbstract::Line() const {
    return OwnedCopy(FLine);
}

QString TIniEntryAbstract::Comment() const {
    return FComment ? OwnedCopy(*FComment) : QString();
}

void TIniEntryAbstract::SetComment(const QString& value) {
    if (FOwnsComment) {
        *FComment = value;
    } else if (!value.isEmpty()) {
        FComment = std::make_unique<QString>(value).release(); // the destructor ends it
        FOwnsComment = true;
    } else {
        FComment = nullptr;
    }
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

void TIniEntryPool::SetComment(TIniEntryAbstract& entry, const QString& comment) {
    if (entry.FOwnsComment || comment.isEmpty()) {
        entry.SetComment(comment);
        return;
    }
    if (comment.capacity() == 0) {
        // A view into the text owns nothing: it is placed in the blocks, and
        // goes with them without being ended.
        entry.FComment = ::new (Allocate(sizeof(QString))) QString(comment);
    } else {
        entry.FComment = &FOwnedComments.emplace_back(comment);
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
    FBlocks.push_back({nullptr, false}); // first, so that no block is lost if it raises
    const bool large = size >= LargeBlock;
    auto* memory = static_cast<std::byte*>(
        large ? ::operator new(size, std::align_val_t(LargeBlock)) : ::operator new(size));
    FBlocks.back() = {memory, large};
    if (large)
        AdviseLargePages(memory, qsizetype(size));
    FAllocated += size;
    FNext = memory;
    FEnd = memory + size;
}
