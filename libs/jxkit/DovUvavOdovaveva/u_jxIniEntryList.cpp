#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

#include "platform/rtl/TextCodec.h"

#include <limits>
#include <memory>
#include <type_traits>

TIniEntryAbstract::TIniEntryAbstract(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    SetLine(QUtf8StringView(utf8), true);
}

TIniEntryAbstract::TIniEntryAbstract(QUtf8StringView line) {
    SetLine(line, false);
}

void TIniEntryAbstract::SetLine(QUtf8StringView line, bool copy) {
    if (line.isEmpty())
        return;
    if (!copy && line.size() <= MostViewed) {
        FLine = line.data();
        FLineSize = std::uint32_t(line.size());
        return;
    }
    FLine = reinterpret_cast<const char*>(new QByteArray(line.data(), line.size()));
    FOwnsLine = 1;
}

void TIniEntryAbstract::DropComment() {
    if (FOwnsComment)
        delete reinterpret_cast<const QByteArray*>(FComment);
    FComment = nullptr;
    FCommentSize = 0;
    FOwnsComment = 0;
}

void TIniEntryAbstract::SetCommentText(QUtf8StringView comment, bool copy) {
    DropComment();
    if (comment.isEmpty())
        return;
    if (!copy && comment.size() <= MostViewed >> 1) {
        FComment = comment.data();
        FCommentSize = std::uint32_t(comment.size());
        return;
    }
    FComment = reinterpret_cast<const char*>(new QByteArray(comment.data(), comment.size()));
    FOwnsComment = 1;
}

void TIniEntryAbstract::SetCommentView(QUtf8StringView comment) {
    SetCommentText(comment, false);
}

TIniEntryAbstract::~TIniEntryAbstract() {
    DropComment();
    if (FOwnsLine)
        delete reinterpret_cast<const QByteArray*>(FLine);
}

void* TIniEntryAbstract::operator new(std::size_t size) {
    return ::operator new(size);
}

void TIniEntryAbstract::operator delete(void* memory) noexcept {
    ::operator delete(memory);
}

void TIniEntryAbstract::operator delete(TIniEntryAbstract* entry, std::destroying_delete_t) {
    const bool pooled = entry->FPooled != 0;
    entry->~TIniEntryAbstract();
    if (!pooled)
        ::operator delete(entry);
}

QString TIniEntryAbstract::Line() const {
    return Utf8ToString(LineView());
}

QString TIniEntryAbstract::Comment() const {
    return Utf8ToString(CommentView());
}

void TIniEntryAbstract::SetComment(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    SetCommentText(QUtf8StringView(utf8), true);
}

QUtf8StringView TIniEntryAbstract::NameView(QByteArray& storage) const {
    storage = NameOnly().toUtf8();
    return QUtf8StringView(storage);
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

void* TIniEntryPool::Allocate(std::size_t size, std::size_t alignment) {
    // Blocks start at a multiple of every alignment.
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
