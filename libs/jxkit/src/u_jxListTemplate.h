#pragma once

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// The generic lists of object references: TjxList and its owning variant
// TjxObjectList. Header only, so that the command line uses them without the
// INI core.

// Asks for memory about to be read: a hint that lets the wait for it overlap
// other work; nothing happens where the compiler has no way to give it.
inline void PrefetchForReading(const void* memory) {
#if defined(__GNUC__)
    __builtin_prefetch(memory);
#else
    static_cast<void>(memory);
#endif
}

// An ordered list of references to objects of type T. Indices are 0-based; an
// index outside the list raises EListError "List index out of bounds (<index>)".
// FreeItem is called for every element the list drops by Clear or by its
// destruction; here it does nothing. A class that overrides FreeItem must call
// Clear() in its own destructor, because the destructor of this class can only
// reach its own FreeItem.
template <typename T>
class TjxList {
public:
    // Walks the list from the first element to the last, reading Count anew at
    // every step.
    class TEnumerator {
    public:
        explicit TEnumerator(const TjxList& list)
            : FList(&list) {}
        bool MoveNext() {
            if (FIdx >= FList->Count() - 1)
                return false;
            ++FIdx;
            return true;
        }
        T* Current() const { return FList->Items(FIdx); }

    private:
        int FIdx = -1;
        const TjxList* FList;
    };

    // Lets range-for drive a TEnumerator.
    class TEnd {};
    class TIterator {
    public:
        explicit TIterator(TEnumerator enumerator)
            : FEnumerator(enumerator) {
            FValid = FEnumerator.MoveNext();
        }
        T* operator*() const { return FEnumerator.Current(); }
        TIterator& operator++() {
            FValid = FEnumerator.MoveNext();
            return *this;
        }
        bool operator==(TEnd) const { return !FValid; }

    private:
        TEnumerator FEnumerator;
        bool FValid = false;
    };

    TjxList() = default;
    TjxList(const TjxList&) = delete;
    TjxList& operator=(const TjxList&) = delete;
    virtual ~TjxList() { Clear(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    // Makes room for count elements in all, so adding up to them moves nothing.
    void Reserve(int count) { FItems.reserve(std::size_t(std::max(count, 0))); }

    // Appends item and returns its index.
    virtual int Add(T* item) {
        FItems.push_back(item);
        return Count() - 1;
    }
    // Appends too, through Add (no position is involved).
    int Insert(T* item) { return Add(item); }
    // Inserts item before position idx; idx = Count appends.
    void AtInsert(int idx, T* item) {
        if (idx < 0 || idx > Count())
            RaiseListIndexError(idx);
        FItems.insert(FItems.begin() + idx, item);
    }

    T* Items(int index) const {
        CheckIndex(index);
        return FItems[static_cast<std::size_t>(index)];
    }
    T* GetFirstItem() const { return Items(0); }
    T* GetLastItem() const { return Items(Count() - 1); }
    // Position of that very object, -1 when absent.
    int IndexOf(const T* item) const {
        const auto it = std::find(FItems.begin(), FItems.end(), item);
        return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
    }
    void Exchange(int idx1, int idx2) {
        CheckIndex(idx1);
        CheckIndex(idx2);
        std::swap(FItems[static_cast<std::size_t>(idx1)], FItems[static_cast<std::size_t>(idx2)]);
    }
    // Puts the elements in a new order: position i gets the element now at
    // from[i]. Raises EListError, changing nothing, unless from names every
    // position once.
    void Rearrange(std::span<const int> from) {
        if (from.size() != FItems.size())
            RaiseListIndexError(int(from.size()));
        std::vector<bool> taken(FItems.size());
        for (const int idx : from) {
            CheckIndex(idx);
            if (taken[static_cast<std::size_t>(idx)])
                RaiseListIndexError(idx);
            taken[static_cast<std::size_t>(idx)] = true;
        }
        // In place, cycle by cycle: the elements stay in the memory they
        // are in. A position is done once it holds its element.
        std::vector<bool>& done = taken;
        done.assign(FItems.size(), false);
        for (std::size_t start = 0; start < from.size(); ++start) {
            if (done[start])
                continue;
            T* const first = FItems[start];
            std::size_t at = start;
            for (;;) {
                done[at] = true;
                const auto next = static_cast<std::size_t>(from[at]);
                if (next == start) {
                    FItems[at] = first;
                    break;
                }
                FItems[at] = FItems[next];
                at = next;
            }
        }
    }
    // Removes the element at idx and hands it back; FreeItem is not called.
    T* Extract(int idx) {
        T* item = Items(idx);
        FItems.erase(FItems.begin() + idx);
        return item;
    }

    // Calls FreeItem for every element, first to last, and empties the list.
    void Clear() {
        std::vector<T*> items;
        items.swap(FItems);
        // Freeing reads every element: the ones a few places on are asked for.
        constexpr std::size_t Ahead = 8;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i + Ahead < items.size())
                PrefetchForReading(items[i + Ahead]);
            FreeItem(items[i]);
        }
    }
    void FreeAll() { Clear(); }
    // Empties the list without FreeItem: the elements survive.
    void DeleteAll() { FItems.clear(); }

    TEnumerator GetEnumerator() const { return TEnumerator(*this); }
    TIterator begin() const { return TIterator(GetEnumerator()); }
    TEnd end() const { return {}; }

protected:
    virtual void FreeItem(T* /*item*/) {}

private:
    void CheckIndex(int index) const {
        if (index < 0 || index >= Count())
            RaiseListIndexError(index);
    }

    std::vector<T*> FItems;
};

// A TjxList that destroys its elements in FreeItem while OwnsObjects is true
// (the default).
template <typename T>
class TjxObjectList : public TjxList<T> {
public:
    TjxObjectList() = default;
    explicit TjxObjectList(bool ownsObjects)
        : FOwnsObjects(ownsObjects) {}
    ~TjxObjectList() override { this->Clear(); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    using TjxList<T>::Add;
    using TjxList<T>::AtInsert;
    // Hands item to the list, which frees it while OwnsObjects is true; nothing
    // leaks when appending fails.
    int Add(std::unique_ptr<T> item) {
        const int idx = Add(item.get());
        static_cast<void>(item.release());
        return idx;
    }
    void AtInsert(int idx, std::unique_ptr<T> item) {
        AtInsert(idx, item.get());
        static_cast<void>(item.release());
    }
    // Removes the element at idx and makes the caller its owner. Meant for
    // lists that own their elements; a list told not to own them hands back
    // plain references through TjxList<T>::Extract.
    std::unique_ptr<T> Extract(int idx) { return std::unique_ptr<T>(TjxList<T>::Extract(idx)); }

protected:
    void FreeItem(T* item) override {
        if (FOwnsObjects)
            delete item;
    }

private:
    bool FOwnsObjects = true;
};
