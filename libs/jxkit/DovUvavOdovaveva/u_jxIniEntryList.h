#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "platform/rtl/Exceptions.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

class TIniEntryPool;

// An INI entry: its source line, unchanged, and the comment block that stood above it.
// Both may be views into text that whoever owns the entry keeps alive and
// unchanged while the entry lives (strings made by QString::fromRawData, as
// the formatter makes them from a text it holds); Line() and Comment() always
// hand out strings of their own.
//
// Entries are made by new, or placed in a TIniEntryPool; delete ends both.
class TIniEntryAbstract {
public:
    explicit TIniEntryAbstract(const QString& line);
    TIniEntryAbstract(const TIniEntryAbstract&) = delete;
    TIniEntryAbstract& operator=(const TIniEntryAbstract&) = delete;
    virtual ~TIniEntryAbstract();

    // Out of line, as the destroying delete is: the compiler pairs them.
    static void* operator new(std::size_t size);
    // For a constructor that raises.
    static void operator delete(void* memory) noexcept;
    // Destroys the entry and frees its memory, unless a pool holds it.
    static void operator delete(TIniEntryAbstract* entry, std::destroying_delete_t);

    QString Line() const;
    QString Comment() const;
    void SetComment(const QString& value);
    // Valid while the entry lives and its comment is not set anew.
    QStringView LineView() const { return FLine; }
    QStringView CommentView() const {
        const QString* comment = CommentBlock();
        return comment ? QStringView(*comment) : QStringView();
    }

    // The name under which the entry sorts.
    virtual QString NameOnly() const = 0;
    // NameOnly() as a view: into the line where the name is a part of it,
    // otherwise into storage, which then holds NameOnly().
    virtual QStringView NameView(QString& storage) const;

private:
    friend class TIniEntryPool;

    // The low bits of FComment, free in the address of a QString.
    static constexpr std::uintptr_t OwnsCommentBit = 1; // the entry ends its comment
    static constexpr std::uintptr_t PooledBit = 2;      // the entry lies in a pool
    static constexpr std::uintptr_t FlagBits = OwnsCommentBit | PooledBit;
    static_assert(alignof(QString) > FlagBits);

    QString* CommentBlock() const { return reinterpret_cast<QString*>(FComment & ~FlagBits); }
    bool OwnsComment() const { return (FComment & OwnsCommentBit) != 0; }
    bool Pooled() const { return (FComment & PooledBit) != 0; }
    // Keeps whether the entry lies in a pool.
    void SetCommentBlock(QString* comment, bool owned) {
        FComment = reinterpret_cast<std::uintptr_t>(comment) | (owned ? OwnsCommentBit : 0) |
                   (FComment & PooledBit);
    }

    QString FLine;
    // Most entries have no comment: it takes room only where there is one,
    // owned by the entry or, for one a pool made, by the pool. The address of
    // the comment (0 for none) and the two flags share one word: entries are
    // many, and two flags of their own would make each a word longer.
    std::uintptr_t FComment = 0;
};

// Memory for the many entries a formatter parses: placed one after the other
// in large blocks instead of a heap block each, so making, walking and ending
// them costs little. Deleting an entry placed here ends it but frees nothing;
// the blocks go with the pool, which must outlive the entries placed in it.
class TIniEntryPool {
public:
    TIniEntryPool() = default;
    TIniEntryPool(const TIniEntryPool&) = delete;
    TIniEntryPool& operator=(const TIniEntryPool&) = delete;
    ~TIniEntryPool();

    // Sets the comment of an entry made here to a string the pool keeps.
    void SetComment(TIniEntryAbstract& entry, const QString& comment);

    // A T (an entry class) made from args and placed in the pool.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> Make(TArgs&&... args) {
        // A constructor that raises leaves the memory to the pool.
        T* entry = ::new (Allocate(sizeof(T), alignof(T))) T(std::forward<TArgs>(args)...);
        entry->FComment |= TIniEntryAbstract::PooledBit;
        return std::unique_ptr<T>(entry);
    }

private:
    struct TBlock {
        std::byte* Memory;
        bool Large;
    };

    // Room for size bytes at a multiple of alignment (a power of two).
    void* Allocate(std::size_t size, std::size_t alignment);
    void AddBlock(std::size_t size);

    std::vector<TBlock> FBlocks;
    std::deque<QString> FOwnedComments; // comments of several lines, joined
    std::size_t FAllocated = 0;
    std::byte* FNext = nullptr;
    std::byte* FEnd = nullptr;
};

// An owning list of INI entries.
class TIniEntryList final : public TjxObjectList<TIniEntryAbstract> {
public:
    // Sorts the whole list through the data handler.
    void Sort(std::shared_ptr<IQSDataHandler> dataHandler);
};
