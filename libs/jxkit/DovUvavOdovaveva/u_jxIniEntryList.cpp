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
    if (OwnsComment())
        std::unique_ptr<QString> ends(CommentBlock());
}

void* TIniEntryAbstract::operator new(std::size_t size) {
    return ::operator new(size);
}

void TIniEntryAbstract::operator delete(void* memory) noexcept {
    ::operator delete(memory);
}

void TIniEntryAbstract::operator delete(TIniEntryAbstract* entry, std::destroying_delete_t) {
    const bool pooled = entry->Pooled();
    entry->~TIniEntryAbstract();
    if (!pooled)
        ::operator delete(entry);
}

QString TIniEntryAbstract::Line() const {
    return OwnedCopy(FLine);
}

QString TIniEntryAbstract::Comment() const {
    const QString* comment = CommentBlock();
    return comment ? OwnedCopy(*comment) : QString();
}

void TIniEntryAbstract::SetComment(const QString& value) {
    if (OwnsComment()) {
        *CommentBlock() = value;
    } else if (!value.isEmpty()) {
        // The destructor ends it.
        SetCommentBlock(std::make_unique<QString>(value).release(), true);
    } else {
        SetCommentBlock(nullptr, false);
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
    if (entry.OwnsComment() || comment.isEmpty()) {
        entry.SetComment(comment);
        return;
    }
    if (comment.capacity() == 0) {
        // A view into the text owns nothing: it is placed in the blocks, and
        // goes with them without being ended.
        entry.SetCommentBlock(::new (Allocate(sizeof(QString), alignof(QString))) QString(comment),
                              false);
    } else {
        entry.SetCommentBlock(&FOwnedComments.emplace_back(comment), false);
    }
}

void* TIniEntryPool::Allocate(std::size_t size, std::size_t alignment) {
    // Placed by their own alignment, not the largest: an entry of 40 bytes
    // takes 40, not 48. Blocks start at a multiple of every alignment.
    std::size_t skip =
        (alignment - reinterpret_cast<std::uintptr_t>(FNext) % alignment) % alignment;
    if (std::size_t(FEnd - FNext) < skip + size) {
        AddBlock(std::max(size, std::clamp(FAllocated, SmallBlock, LargeBlock)));
        skip = 0;
    }
    void* memory = FNext + skip;
    FNext += skip + size;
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
