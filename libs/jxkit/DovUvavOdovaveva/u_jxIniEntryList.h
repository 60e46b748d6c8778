#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QUtf8StringView>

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

// An INI entry: its source line, unchanged, and the comment block that stood
// above it, both UTF-8. Both may be views into text that whoever owns the
// entry keeps alive and unchanged while the entry lives (as the formatter
// makes them from a text it holds); otherwise the entry holds copies of its
// own. Line() and Comment() always hand out strings of their own.
//
// Entries are made by new, or placed in a TIniEntryPool; delete ends both.
class TIniEntryAbstract {
public:
    // A copy of line.
    explicit TIniEntryAbstract(const QString& line);
    // A line in text kept elsewhere.
    explicit TIniEntryAbstract(QUtf8StringView line);
    explicit TIniEntryAbstract(const char* line)
        : TIniEntryAbstract(QString::fromUtf8(line)) {}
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
    QUtf8StringView LineView() const {
        return FWide ? QUtf8StringView(FTexts->Line) : QUtf8StringView(FLine, FLineSize);
    }
    QUtf8StringView CommentView() const;
    // A comment in text kept elsewhere.
    void SetCommentView(QUtf8StringView comment);

    // The name under which the entry sorts.
    virtual QString NameOnly() const = 0;
    // NameOnly() as a view: into the line where the name is a part of it,
    // otherwise into storage, which then holds NameOnly().
    virtual QUtf8StringView NameView(QByteArray& storage) const;

private:
    friend class TIniEntryPool;

    // The texts of an entry that the compact form cannot hold: copies, or
    // views made by QByteArray::fromRawData.
    struct TTexts {
        QByteArray Line;
        QByteArray Comment;
    };

    // The compact form holds a comment that ends a few bytes before the line
    // in the same text, as the formatter's entries have it.
    static constexpr qsizetype MostCompactLine = (qsizetype(1) << 31) - 1;
    static constexpr qsizetype MostCompactComment = (qsizetype(1) << 22) - 1;
    static constexpr qsizetype MostCompactGap = (qsizetype(1) << 9) - 1;
    // The bytes from the end of comment to the line, -1 when the compact
    // form cannot hold it.
    qsizetype CompactGap(QUtf8StringView comment) const;
    TTexts& Widened();
    void DropComment();

    // Entries are many, so they take three words: the class's table, the
    // line and the sizes. Compact, the line is its first byte and size, and
    // the comment its size and the gap from its end to the line; wide,
    // FTexts holds both.
    union {
        const char* FLine = nullptr;
        TTexts* FTexts;
    };
    std::uint32_t FLineSize : 31 = 0;
    std::uint32_t FWide : 1 = 0;
    std::uint32_t FCommentSize : 22 = 0;
    std::uint32_t FCommentGap : 9 = 0;
    std::uint32_t FPooled : 1 = 0; // the entry lies in a pool
};

inline QUtf8StringView TIniEntryAbstract::CommentView() const {
    if (FWide)
        return QUtf8StringView(FTexts->Comment);
    // Worked out on addresses: the comment may lie in another array than
    // the line, which it only ends before.
    const std::uintptr_t start =
        reinterpret_cast<std::uintptr_t>(FLine) - FCommentGap - FCommentSize;
    return QUtf8StringView(reinterpret_cast<const char*>(start), qsizetype(FCommentSize));
}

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
    QUtf8StringView Keep(QByteArray text) {
        return QUtf8StringView(FKept.emplace_back(std::move(text)));
    }

    // A T (an entry class) made from args and placed in the pool.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> Make(TArgs&&... args) {
        // A constructor that raises leaves the memory to the pool.
        T* entry = ::new (Allocate(sizeof(T), alignof(T))) T(std::forward<TArgs>(args)...);
        entry->FPooled = 1;
        return std::unique_ptr<T>(entry);
    }
    // The same with comment, a view into text kept elsewhere.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> MakeCommented(QUtf8StringView comment, TArgs&&... args) {
        std::unique_ptr<T> entry = Make<T>(std::forward<TArgs>(args)...);
        if (!comment.isEmpty())
            entry->SetCommentView(comment);
        return entry;
    }
    // The same with a copy of comment the pool keeps.
    template <typename T, typename... TArgs>
    std::unique_ptr<T> MakeCommented(const QString& comment, TArgs&&... args) {
        return MakeCommented<T>(Keep(comment.toUtf8()), std::forward<TArgs>(args)...);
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
    std::deque<QByteArray> FKept; // blocks of several lines, joined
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
