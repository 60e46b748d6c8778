#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"
#include "platform/rtl/AsciiCase.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QUtf8StringView>

#include <memory>
#include <span>
#include <vector>

// Section names match when LowerCaseAscii makes them equal.

// Names that match as section names do, numbered in the order in which they
// were first added. Keeps lower-cased copies of its own.
class TNameIndex {
public:
    TNameIndex() = default;
    TNameIndex(const TNameIndex&) = delete;
    TNameIndex& operator=(const TNameIndex&) = delete;
    TNameIndex(TNameIndex&&) = default;
    TNameIndex& operator=(TNameIndex&&) = default;

    // The number of name: Count() before the call when it matches none added yet.
    int Add(QUtf8StringView name);
    // The number of name, -1 when it matches none.
    int Find(QUtf8StringView name) const;
    // The same for names in UTF-16.
    int Add(QStringView name) { return Add(QUtf8StringView(name.toUtf8())); }
    int Find(QStringView name) const { return Find(QUtf8StringView(name.toUtf8())); }
    int Count() const { return int(FNumbers.size()); }

private:
    // A copy of text in memory that never moves.
    QByteArrayView Keep(QByteArrayView text);

    std::vector<std::unique_ptr<char[]>> FChunks;
    std::size_t FChunkSize = 0;
    std::size_t FChunkUsed = 0;
    QHash<QByteArrayView, int> FNumbers; // views into FChunks
};

// The sections of a list by name, matching as section names match: groups
// in the order of their first sections, the sections of a group in list order.
class TSectionGroups {
public:
    explicit TSectionGroups(const TIniEntryList& sections);

    int Count() const { return int(FStarts.size()) - 1; }
    std::span<TIniSection* const> Group(int group) const;
    // The sections whose name matches name.
    std::span<TIniSection* const> Named(QUtf8StringView name) const;
    std::span<TIniSection* const> Named(QStringView name) const {
        return Named(QUtf8StringView(name.toUtf8()));
    }
    // The names of the groups, numbered as the groups.
    TNameIndex TakeNames() { return std::move(FNames); }

private:
    TNameIndex FNames;
    std::vector<std::size_t> FStarts; // of every group in FSections, and the end
    std::vector<TIniSection*> FSections;
};
