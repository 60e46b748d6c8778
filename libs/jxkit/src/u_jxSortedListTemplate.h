#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>

// What a sorted list does with an item whose key it holds already.
enum TDuplicates : int {
    dupIgnore, // the item is not inserted
    dupAccept, // the item goes behind the equal ones
    dupError   // EListError
};

// Compares code unit by code unit, folding only "a" to "z" onto "A" to "Z";
// of two strings where one is the prefix of the other, the shorter is smaller.
inline int CompareTextAscii(QStringView key1, QStringView key2) {
    const auto fold = [](char16_t c) -> int { return c >= u'a' && c <= u'z' ? c - 0x20 : c; };
    const qsizetype n = std::min(key1.size(), key2.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int diff = fold(key1[i].unicode()) - fold(key2[i].unicode());
        if (diff != 0)
            return diff;
    }
    return key1.size() < key2.size() ? -1 : (key1.size() > key2.size() ? 1 : 0);
}

// The same without folding.
inline int CompareStrOrdinal(QStringView key1, QStringView key2) {
    return key1.compare(key2, Qt::CaseSensitive);
}

// A TjxList kept in the order of a string key, with a policy for duplicate
// keys (dupError unless told otherwise). Add and Insert put an item at its
// place in key order; AtInsert puts it where it is told and leaves the order
// to the caller.
template <typename T>
class TjxSortedList : public TjxList<T> {
public:
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }

    // The index of the new item, or -1 when dupIgnore dropped it.
    int Add(T* item) override {
        const QString key = KeyOf(item);
        int idx = 0;
        if (!Find(key, idx)) {
            this->AtInsert(idx, item);
            return idx;
        }
        if (FDuplicates == dupIgnore)
            return -1;
        if (FDuplicates == dupError) {
            DuplicateError(item);
            return -1; // an override that does not raise drops the item
        }
        idx = BehindEqualKeys(key, idx);
        this->AtInsert(idx, item);
        return idx;
    }

    virtual QString KeyOf(const T* item) const = 0;
    // Negative, 0 or positive as key1 sorts before, with or after key2.
    virtual int CompareKeys(const QString& key1, const QString& key2) const = 0;
    virtual int CompareItemToKey(const QString& key, int index) const {
        return CompareKeys(key, KeyOf(this->Items(index)));
    }
    // Raises EListError naming the list class.
    virtual void DuplicateError(const T* /*item*/) const {
        throw EListError(
            Format(TranslateLibText(QStringLiteral("[%s] List does not allow duplicates.")),
                   {ClassName()}));
    }

    // Whether key is present; idx gets the match (the first of equal items
    // when duplicates are accepted) or the position the key would go to.
    virtual bool Find(const QString& key, int& idx) const {
        return BinarySearch(
            0, this->Count() - 1, idx, [&](int i) { return CompareItemToKey(key, i); },
            FDuplicates == dupAccept);
    }
    virtual bool Find(const QString& key) const {
        int idx = 0;
        return Find(key, idx);
    }
    // item gets the match; it is left alone when the key is absent.
    virtual bool Find(const QString& key, T*& item) const {
        int idx = 0;
        if (!Find(key, idx))
            return false;
        item = this->Items(idx);
        return true;
    }

    bool Search(const QString& key, int& idx) const { return Find(key, idx); }
    bool Search(const QString& key) const { return Find(key); }
    bool Search(const QString& key, T*& item) const { return Find(key, item); }

    // The name of the list class, for messages.
    virtual QString ClassName() const = 0;

private:
    // The position behind the run of items equal to key that starts at first.
    // Bisected rather than walked, so adding many equal items stays fast.
    int BehindEqualKeys(const QString& key, int first) const {
        int idx = first;
        BinarySearch(
            first, this->Count() - 1, idx,
            [&](int i) {
                const int c = CompareItemToKey(key, i);
                return c == 0 ? 1 : c;
            },
            false);
        return idx;
    }

    TDuplicates FDuplicates = dupError;
};

// A TjxSortedList that destroys its elements in FreeItem while OwnsObjects is
// true (the default).
template <typename T>
class TjxSortedObjectList : public TjxSortedList<T> {
public:
    ~TjxSortedObjectList() override { this->Clear(); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    using TjxSortedList<T>::Add;
    // Hands item to the list; it is destroyed when the list does not take it
    // (duplicate ignored or refused).
    int Add(std::unique_ptr<T> item) {
        const int idx = Add(item.get());
        if (idx >= 0)
            static_cast<void>(item.release());
        return idx;
    }
    // Removes the element at idx and makes the caller its owner.
    std::unique_ptr<T> Extract(int idx) {
        return std::unique_ptr<T>(TjxSortedList<T>::Extract(idx));
    }

protected:
    void FreeItem(T* item) override {
        if (FOwnsObjects)
            delete item;
    }

private:
    bool FOwnsObjects = true;
};
