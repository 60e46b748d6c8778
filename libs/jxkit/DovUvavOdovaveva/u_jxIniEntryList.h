#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "platform/rtl/Exceptions.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QLatin1StringView>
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

// Whether text views characters kept elsewhere: a string made by
// QString::fromRawData has no capacity of its own.
inline bool IsRawView(const QString& text) {
    return text.capacity() == 0 && !text.isEmpty();
}

// An INI entry: its source line, unchanged, and the comment block that stood above it.
// Both may be views into text that whoever owns the entry keeps alive and
// unchanged while the entry lives: UTF-16 (strings made by
// QString::fromRawData, as the formatter makes them from a text it holds) or
// the bytes of a compact text (TTextLines::Compact). Line() and Comment()
// always hand out strings of their own.
//
// Entries are made by new, or placed in a TIniEntryPool; delete ends both.
class TIniEntryAbstract {
public:
    explicit TIniEntryAbstract(const QString& line);
    // A line of ASCII characters in text kept elsewhere.
    explicit TIniEntryAbstract(QLatin1StringView line);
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
    // Valid while the entry lives and its comment is not set anew: UTF-16,
    // or Latin-1 for the lines of a compact text.
    QAnyStringView LineView() const {
        if (FFlags & OwnsFlag)
            return Owned()->Line;
        if (FFlags & Latin1Flag)
            return QLatin1StringView(static_cast<const char*>(FLine), qsizetype(FLineSize));
        return QStringView(static_cast<const char16_t*>(FLine), qsizetype(FLineSize));
    }
    QAnyStringView CommentView() const {
        if (FFlags & CommentBeforeFlag)
            return PlacedComment();
        if (FFlags & OwnsFlag)
            return Owned()->Comment;
        return QStringView();
    }

    // The name under which the entry sorts.
    virtual QString NameOnly() const = 0;
    // NameOnly() as a view: into the line where the name is a part of it,
    // otherwise into storage, which then holds NameOnly().
    virtual QAnyStringView NameView(QString& storage) const;

private:
    friend class TIniEntryPool;

    // What an entry owns once it holds a string of its own.
    struct TOwnedTexts {
        QString Line; // a view where the line was one
        QString Comment;
    };

    static constexpr std::uint32_t OwnsFlag = 1;          // FLine is the entry's TOwnedTexts
    static constexpr std::uint32_t Latin1Flag = 2;        // FLine is Latin-1, else UTF-16
    static constexpr std::uint32_t CommentBeforeFlag = 4; // a pool placed the comment's view
                                                          // right before the entry
    static constexpr std::uint32_t PooledFlag = 8;        // the entry lies in a pool

    const TOwnedTexts* Owned() const { return static_cast<const TOwnedTexts*>(FLine); }
    // The comment's view a pool placed right before the entry. Out of line:
    // where the compiler sees an entry of its own, it would take the read
    // before it for one out of bounds.
    const QAnyStringView& PlacedComment() const;
    void SetViewedLine(const void* data, qsizetype size, std::uint32_t widthFlag);
    // Makes the entry hold its line and comment in TOwnedTexts.
    TOwnedTexts& TakeOwnership();

    // Entries are many: a line is its first unit and length, or the strings
    // the entry owns; a comment is one of those, or a view a pool placed
    // before the entry.
    const void* FLine = nullptr;
    std::uint32_t FLineSize = 0;
    std::uint32_t FFlags = 0;
};

// Memory for the many entries a formatter parses: placed one after the other
// in large blocks instead of a heap block each, so making, walking and ending
// them costs little. Deleting an entry placed here ends it but frees nothing;
// the blocks go with the pool, which must outlive the entries placed in it.
// It also keeps the blocks of several lines that a parse joins.
class TIniEntryPool {
public:
    TIniEntryPool() = default;
    TIniEntryPool(const TIniEntryPool&) = delete;
    TIniEntryPool& operator=(const TIniEntryPool&) = delete;
    ~TIniEntryPool();

    // A view of text that stays while the pool does.
    QStringView Keep(QString text) { return FKeptWide.emplace_back(std::move(text)); }
    QLatin1StringView Keep(QByteArray text) {
        return QLatin1StringView(FKeptAscii.emplace_back(std::move(text)));
    }

    // A T (an entry class) made from args and placed in the pool.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> Make(TArgs&&... args) {
        return Place<T>(QAnyStringView(), std::forward<TArgs>(args)...);
    }
    // The same with comment: a view into text kept elsewhere, or text the pool keeps.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> MakeCommented(const QString& comment, TArgs&&... args) {
        const QAnyStringView kept = IsRawView(comment) || comment.isEmpty()
                                        ? QAnyStringView(comment)
                                        : QAnyStringView(Keep(comment));
        return Place<T>(kept, std::forward<TArgs>(args)...);
    }
    template <typename T, typename... TArgs>
    std::unique_ptr<T> MakeCommented(QLatin1StringView comment, TArgs&&... args) {
        return Place<T>(comment, std::forward<TArgs>(args)...);
    }

private:
    struct TBlock {
        std::byte* Memory;
        bool Large;
    };

    // The entry and, where there is one, its comment's view right before it.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> Place(QAnyStringView comment, TArgs&&... args) {
        static_assert(sizeof(QAnyStringView) % alignof(T) == 0);
        const bool commented = !comment.isEmpty();
        const std::size_t before = commented ? sizeof(QAnyStringView) : 0;
        auto* memory = static_cast<std::byte*>(
            Allocate(before + sizeof(T), std::max(alignof(T), alignof(QAnyStringView))));
        if (commented)
            ::new (memory) QAnyStringView(comment);
        // A constructor that raises leaves the memory to the pool.
        T* entry = ::new (memory + before) T(std::forward<TArgs>(args)...);
        entry->FFlags |=
            TIniEntryAbstract::PooledFlag | (commented ? TIniEntryAbstract::CommentBeforeFlag : 0);
        return std::unique_ptr<T>(entry);
    }

    // Room for size bytes at a multiple of alignment (a power of two).
    void* Allocate(std::size_t size, std::size_t alignment);
    void AddBlock(std::size_t size);

    std::vector<TBlock> FBlocks;
    std::deque<QString> FKeptWide; // blocks of several lines, joined
    std::deque<QByteArray> FKeptAscii;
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
