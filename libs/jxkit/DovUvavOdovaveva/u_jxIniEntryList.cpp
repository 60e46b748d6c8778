#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

#include "platform/rtl/TextFile.h"
#include "platform/rtl/TextUnits.h"

#include <limits>
#include <memory>
#include <type_traits>

TIniEntryAbstract::TIniEntryAbstract(const QString& line) {
    if (IsRawView(line))
        SetViewedLine(line.constData(), line.size(), 0); // utf16() would copy it
    else if (!line.isEmpty())
        TakeOwnership().Line = line;
}

TIniEntryAbstract::TIniEntryAbstract(QLatin1StringView line) {
    SetViewedLine(line.data(), line.size(), Latin1Flag);
}

void TIniEntryAbstract::SetViewedLine(const void* data, qsizetype size, std::uint32_t widthFlag) {
    if (std::uint64_t(size) <= std::numeric_limits<std::uint32_t>::max()) {
        FLine = data;
        FLineSize = std::uint32_t(size);
        FFlags |= widthFlag;
        return;
    }
    // Longer than a length can hold: a copy of its own.
    TakeOwnership().Line = widthFlag == Latin1Flag
                               ? QLatin1StringView(static_cast<const char*>(data), size).toString()
                               : QString(static_cast<const QChar*>(data), size);
}

const QAnyStringView& TIniEntryAbstract::PlacedComment() const {
    return *std::launder(reinterpret_cast<const QAnyStringView*>(
        reinterpret_cast<const std::byte*>(this) - sizeof(QAnyStringView)));
}

TIniEntryAbstract::TOwnedTexts& TIniEntryAbstract::TakeOwnership() {
    if (FFlags & OwnsFlag)
        return *const_cast<TOwnedTexts*>(Owned());
    auto owned = std::make_unique<TOwnedTexts>();
    const QAnyStringView line = LineView();
    const QAnyStringView comment = CommentView();
    // A view of UTF-16 stays one; Latin-1 is widened.
    const auto text = [](QAnyStringView view) {
        return VisitText(view, [](auto units) {
            if constexpr (std::is_same_v<decltype(units), QStringView>)
                return QString::fromRawData(reinterpret_cast<const QChar*>(units.utf16()),
                                            units.size());
            else
                return units.toString();
        });
    };
    owned->Line = text(line);
    owned->Comment = text(comment);
    FLine = owned.release(); // the destructor ends it
    FLineSize = 0;
    FFlags = (FFlags & PooledFlag) | OwnsFlag; // the comment too is owned now
    return *const_cast<TOwnedTexts*>(Owned());
}

TIniEntryAbstract::~TIniEntryAbstract() {
    if (FFlags & OwnsFlag)
        std::unique_ptr<const TOwnedTexts> ends(Owned());
}

void* TIniEntryAbstract::operator new(std::size_t size) {
    return ::operator new(size);
}

void TIniEntryAbstract::operator delete(void* memory) noexcept {
    ::operator delete(memory);
}

void TIniEntryAbstract::operator delete(TIniEntryAbstract* entry, std::destroying_delete_t) {
    const bool pooled = (entry->FFlags & PooledFlag) != 0;
    entry->~TIniEntryAbstract();
    if (!pooled)
        ::operator delete(entry);
}

QString TIniEntryAbstract::Line() const {
    return LineView().toString();
}

QString TIniEntryAbstract::Comment() const {
    return CommentView().toString();
}

void TIniEntryAbstract::SetComment(const QString& value) {
    if ((FFlags & OwnsFlag) || !value.isEmpty())
        TakeOwnership().Comment = value;
    // The view a pool placed no longer counts.
    FFlags &= ~CommentBeforeFlag;
}

QAnyStringView TIniEntryAbstract::NameView(QString& storage) const {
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

void* TIniEntryPool::Allocate(std::size_t size, std::size_t alignment) {
    // Placed by their own alignment, not the largest: an entry of 40 bytes
    // takes 24, not 32. Blocks start at a multiple of every alignment.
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
