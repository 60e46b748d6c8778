#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniOutput.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxSortKeys.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "platform/rtl/TextFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The names a sort follows: lower-cased, in template order, duplicates kept.
// A name's position is that of the first name equal to it by the collation
// of the user's locale, ignoring case (platform/rtl/Collation.h): two plain
// ASCII names are equal when their lower-cased forms are, where the locale
// allows it; every other pair is compared by collation keys.
// Its lookups view its own memory, so it stays where it was made.
class TSortTemplate final {
public:
    TSortTemplate() = default;
    explicit TSortTemplate(const QStringList& names);
    // The same for names given as UTF-8 views; they need not outlive the template.
    explicit TSortTemplate(std::span<const QUtf8StringView> names);
    TSortTemplate(const TSortTemplate&) = delete;
    TSortTemplate& operator=(const TSortTemplate&) = delete;

    QStringList Names() const;
    bool IsEmpty() const { return FEnds.empty(); }
    // Index of the first name equal to lowerName (UTF-8) ignoring case, -1 when none.
    int PositionOf(QUtf8StringView lowerName) const;
    int PositionOf(QStringView lowerName) const {
        return PositionOf(QUtf8StringView(lowerName.toUtf8()));
    }

private:
    using TPositionsByKey = QHash<QByteArray, int>;

    void Fill(std::span<const QUtf8StringView> names);
    const TPositionsByKey& PlainNamesByKey() const;

    std::string FText;              // the lower-cased names one after the other
    std::vector<std::size_t> FEnds; // where each of them ends in FText
    // Whether plain ASCII names take the fast path (the locale allows it).
    bool FPlainByFolding = true;
    // The first position + 1 of every plain ASCII name, by the name: views into FText.
    QHash<QByteArrayView, int> FFirstByPlain;
    // The first position + 1 of every other name, by its collation key.
    TPositionsByKey FFirstByKey;
    // FFirstByPlain by collation keys, made when a name that is not plain
    // ASCII is looked up: it may equal a plain one ("straße", "strasse").
    // Lookups may run on several threads at once: it is made only once.
    mutable std::optional<TPositionsByKey> FPlainByKey;
    mutable std::once_flag FPlainByKeyMade;
};

// Orders INI entries by name: names found in the template first, in the order
// of their first occurrence there, then the others; ties, and everything
// without a template, by the ordinal comparison of the lower-cased names;
// equal names by the positions their entries had when the sort began, so
// they keep their order.
// Made for one sort of one list: the names and template positions are worked
// out once, at the first call, and move with the entries, so the list must not
// change in between but through ExchangeItems.
class TComparer final : public IQSDataHandler {
public:
    // An empty template means alphabetical order. Raises EAssertionFailed when
    // list is null.
    explicit TComparer(TIniEntryList* list, const QStringList& templ = QStringList());
    // Shares a template already prepared, for sorting many lists by it.
    TComparer(TIniEntryList* list, std::shared_ptr<const TSortTemplate> templ);

    int CompareItems(int idx1, int idx2) override;
    void ExchangeItems(int idx1, int idx2) override;

    QStringList Template() const { return FTemplate->Names(); }
    int ExchangeCount() const { return FExchangeCount; }

private:
    void PrepareKeys();
    [[noreturn]] void RaiseIndexError(int idx1, int idx2) const;

    TIniEntryList* FList;
    std::shared_ptr<const TSortTemplate> FTemplate;
    // By position; worked out at the first comparison, for FCount entries.
    TSortKeys FKeys;
    int FCount = -1;
    int FExchangeCount = 0;
};

// Inline, so that a sort calls them without a call (and the library may not
// replace them).
inline int TComparer::CompareItems(int idx1, int idx2) {
    if (FCount != FList->Count())
        PrepareKeys();
    if (unsigned(idx1) >= unsigned(FCount) || unsigned(idx2) >= unsigned(FCount))
        RaiseIndexError(idx1, idx2);
    // The partition compares the pivot with itself, too.
    if (idx1 == idx2)
        return 0;
    return FKeys.Compare(idx1, idx2);
}

inline void TComparer::ExchangeItems(int idx1, int idx2) {
    FList->Exchange(idx1, idx2);
    if (FCount == FList->Count())
        FKeys.Exchange(idx1, idx2);
    ++FExchangeCount;
}

// Turns the lines of an INI file into sections and items, sorts them and
// writes them back. Every entry line is kept exactly as read; empty lines are
// dropped; other lines that are not entries become the comment of the entry
// below them. The lines before the first header that hold a key are the head,
// written first whatever the order of the sections; those after the last
// entry are the closing block, written after the items of the section that
// comes last, whatever the order; one empty line follows every section. A
// text without any section header is kept as one block: that block is all of
// its output.
class TDovUvavOdovaveva final {
public:
    TDovUvavOdovaveva();
    TDovUvavOdovaveva(const TDovUvavOdovaveva&) = delete;
    TDovUvavOdovaveva& operator=(const TDovUvavOdovaveva&) = delete;
    ~TDovUvavOdovaveva();

    // How the next Assign, AssignText or LoadFrom reads continuation lines.
    void SetContinuations(TContinuations value) { FContinuations = value; }
    TContinuations Continuations() const { return FContinuations; }

    // Raises the file errors of LoadLinesFromFile before anything changes.
    void LoadFrom(const QString& fileName);
    // Replaces the content with the parse of lines. A header line that does not
    // end in "]" raises EAssertionFailed; the sections before it stay.
    // The entries hold views into the formatter's UTF-8 copy of the lines,
    // and are placed in a pool of the formatter. They live at most until the
    // next Assign or AssignText or the end of the formatter, even when taken
    // out of a list.
    void Assign(const QStringList& lines);
    // The same for lines kept as one text, which the formatter then shares:
    // no copy is made.
    void AssignText(const TTextLines& lines);
    // What AssignText(lines) raises, without keeping anything.
    static void CheckText(const TTextLines& lines);
    // The lines WriteTo gives after AssignText(lines) and no sorting, read
    // from the text as they are written; a header that AssignText refuses
    // raises as it does there (after the lines before it were written).
    static void WriteUnsorted(const TTextLines& lines, TLineSink& sink,
                              TContinuations continuations = TContinuations::Indent);
    // Whether WriteUnsorted writes nothing for lines (and a parse of them gives no lines).
    static bool GivesNoLines(const TTextLines& lines);

    void AssignSectionsTo(QStringList& names) const;
    // The item names of every section whose name matches section, one section
    // after the other.
    void AssignItemsTo(const QString& section, QStringList& names) const;

    void SortSections(const QStringList& templ = QStringList());
    // The same with a template already prepared.
    void SortSectionsBy(std::shared_ptr<const TSortTemplate> templ);
    // Sorts the items of every section whose name matches section.
    void SortItems(const QString& section, const QStringList& templ = QStringList());
    // The result of calling SortItems(section, templ) times times in a row.
    void SortItemsRepeatedly(const QString& section, const QStringList& templ, int times);
    // The same with a template already prepared.
    void SortItemsRepeatedlyBy(const QString& section, std::shared_ptr<const TSortTemplate> templ,
                               int times);
    // What SortItems(name, template of name) for the name of every section,
    // in list order, gives: the sections of a name that k sections have are
    // sorted k times. templateOf (none: alphabetical) is only asked for
    // names whose sections have something to sort.
    // With workers above 1 the item lists of a large text are sorted on up to
    // that many threads, each list with the same steps and result as on one;
    // templateOf is then asked on any of them, at the same time.
    using TTemplateOf = std::function<std::shared_ptr<const TSortTemplate>(const QString& name)>;
    void SortAllItems(const TTemplateOf& templateOf, int workers = 1);
    // The workers a run that shows nothing may sort items with.
    static int SortWorkersAvailable();

    void AssignTo(QStringList& lines) const;
    // The lines AssignTo gives, as views, without a list of strings.
    void WriteTo(TLineSink& sink) const;
    // Writes in Windows-1252 when the lines were read in it (LoadFrom,
    // AssignText), else in UTF-8.
    void SaveTo(const QString& fileName) const;

    const TIniEntryList& Sections() const { return FSections; }
    // The lines before the first header, when they hold a key: written first.
    QString Head() const { return Utf8ToString(FHead); }
    QUtf8StringView HeadView() const { return FHead; }
    // The lines after the last entry: written after the items of the section
    // that comes last in the output, or alone without sections.
    QString Closing() const { return Utf8ToString(FClosing); }
    QUtf8StringView ClosingView() const { return FClosing; }
    // The block of a text without any section header; empty when there are sections.
    QString HeaderlessBlock() const;
    QUtf8StringView HeaderlessView() const {
        return FSections.Count() == 0 ? ClosingView() : QUtf8StringView();
    }

private:
    // The sections by name, made anew when the list changed.
    const TSectionGroups& Groups() const;
    void ListChanged() { FGroups.reset(); }
    // Drops every entry and the text they view.
    void Clear();

    // The text that entries made by AssignText view, and the pool they are
    // placed in; declared before the entries, so they go after them.
    TTextLines FText;
    std::unique_ptr<TIniEntryPool> FPool;
    TIniEntryList FSections;
    QUtf8StringView FHead;    // views FText or the pool
    QUtf8StringView FClosing; // the same
    TContinuations FContinuations = TContinuations::Indent;
    mutable std::unique_ptr<TSectionGroups> FGroups;
};

// What sorting by a template needs of it, taken out of its formatter, which
// can then go: the section names (AssignSectionsTo) and, for every section
// name, the item names AssignItemsTo gives.
class TIniTemplateNames final {
public:
    explicit TIniTemplateNames(const TDovUvavOdovaveva& templ);
    // The same names read straight from the lines of a template, without
    // making its entries; raises what AssignText(lines) raises.
    explicit TIniTemplateNames(const TTextLines& lines,
                               TContinuations continuations = TContinuations::Indent);

    // The sort template of the names AssignSectionsTo gives.
    std::shared_ptr<const TSortTemplate> SectionsTemplate() const { return FSections; }
    // The sort template of the names AssignItemsTo(section) gives.
    std::shared_ptr<const TSortTemplate> ItemsTemplate(const QString& section) const;

private:
    // Takes the names of the sections, in order, and of their items: those of
    // section s from itemStarts[s] on to the start of the next section's.
    void Take(std::span<const QUtf8StringView> sections, std::span<const std::size_t> itemStarts,
              std::span<const QUtf8StringView> items);

    // Where a name lies in FNamesText, in bytes.
    struct TPlace {
        std::uint32_t Start;
        std::uint32_t Size;
    };

    std::shared_ptr<const TSortTemplate> FSections;
    TNameIndex FGroupNames;              // the section names, by group
    std::vector<std::size_t> FGroupEnds; // where the items of every group end in FItems
    QByteArray FNamesText;               // the template's text, or a copy of its item names
    std::vector<TPlace> FItems;          // the item names, group by group
};
