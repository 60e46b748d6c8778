/*
 * Stores INI entries in a small compact form and moves their texts to a separate heap object only
 * when that form cannot hold them. Constructors and comment setters choose the form, and the views
 * read whichever one is current. The pool hands out memory from growing blocks, and an entry's
 * delete checks a flag to decide whether its memory is its own to free.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

#include "platform/rtl/TextCodec.h"

#include <cstdint>
#include <memory>
#include <utility>

static_assert(sizeof(TIniEntryAbstract) == 3 * sizeof(void*));

TIniEntryAbstract::TIniEntryAbstract(const QString& line) {
    if (line.isEmpty())
        return;
    QByteArray utf8 = line.toUtf8();
    Widened().Line = std::move(utf8);
}

TIniEntryAbstract::TIniEntryAbstract(QUtf8StringView line) {
    if (line.size() > MostCompactLine) {
        Widened().Line = QByteArray::fromRawData(line.data(), line.size());
        return;
    }
    FLine = line.data();
    FLineSize = std::uint32_t(line.size());
}

TIniEntryAbstract::~TIniEntryAbstract() {
    if (FWide)
        delete FTexts;
}

qsizetype TIniEntryAbstract::CompactGap(QUtf8StringView comment) const {
    if (FWide || comment.size() > MostCompactComment)
        return -1;
    // The gap is measured on addresses: a comment ending at 120 with its line at 122 gives 2. One
    // that ends after the line starts gives -1.
    const auto end = reinterpret_cast<std::uintptr_t>(comment.data() + comment.size());
    const auto line = reinterpret_cast<std::uintptr_t>(FLine);
    return end <= line && line - end <= std::uintptr_t(MostCompactGap) ? qsizetype(line - end) : -1;
}

TIniEntryAbstract::TTexts& TIniEntryAbstract::Widened() {
    // FLine and FTexts share storage, so the line is read before the pointer overwrites it. A
    // compact comment is not carried over; the setters drop it beforehand.
    if (!FWide) {
        // The texts first, so that nothing changes if the memory is missing.
        auto* texts = new TTexts{QByteArray::fromRawData(FLine, FLineSize), QByteArray()};
        FTexts = texts;
        FLineSize = 0;
        FWide = 1;
        FCommentSize = 0;
        FCommentGap = 0;
    }
    return *FTexts;
}

void TIniEntryAbstract::DropComment() {
    if (FWide)
        FTexts->Comment = QByteArray();
    FCommentSize = 0;
    FCommentGap = 0;
}

void TIniEntryAbstract::SetCommentView(QUtf8StringView comment) {
    DropComment();
    if (comment.isEmpty())
        return;
    if (const qsizetype gap = CompactGap(comment); gap >= 0) {
        FCommentGap = std::uint32_t(gap);
        FCommentSize = std::uint32_t(comment.size());
        return;
    }
    Widened().Comment = QByteArray::fromRawData(comment.data(), comment.size());
}

void TIniEntryAbstract::SetComment(const QString& value) {
    DropComment();
    if (value.isEmpty())
        return;
    QByteArray utf8 = value.toUtf8();
    Widened().Comment = std::move(utf8);
}

void* TIniEntryAbstract::operator new(std::size_t size) {
    return ::operator new(size);
}

void TIniEntryAbstract::operator delete(void* memory) noexcept {
    ::operator delete(memory);
}

void TIniEntryAbstract::operator delete(TIniEntryAbstract* entry, std::destroying_delete_t) {
    // Read before the destructor runs, because the entry's fields may not be touched afterwards.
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
    // Large blocks came from the aligned operator new and must go back with the same alignment. A
    // slot whose allocation raised holds null, which delete ignores.
    for (const TBlock& block : FBlocks) {
        if (block.Large)
            ::operator delete(block.Memory, std::align_val_t(LargeBlock));
        else
            ::operator delete(block.Memory);
    }
}

// With alignment 8 and FNext at 8n + 5, skip is 3; the outer remainder turns 8 into 0 when FNext
// is already aligned. If the block is too short, its rest stays unused.
void* TIniEntryPool::Allocate(std::size_t size, std::size_t alignment) {
    // Blocks start at a multiple of every alignment.
    std::size_t skip =
        (alignment - reinterpret_cast<std::uintptr_t>(FNext) % alignment) % alignment;
    if (std::size_t(FEnd - FNext) < skip + size) {
        // Each new block is as large as all before it together, within the limits: 16, 16, 32, 64
        // KiB and so on up to 2 MiB. A bigger request gets a block of its own size.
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
