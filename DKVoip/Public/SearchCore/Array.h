// SPDX-License-Identifier: GPL-3.0-or-later
// A growable array of word-sized values kept in pages of 256 that never move once made, so a
// pointer taken from a page stays valid while the array grows. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

namespace searchcore {

template <class T> class Array {
    static_assert(std::is_integral_v<T> || std::is_pointer_v<T>, "word-sized values only");

public:
    static constexpr int kPageSize = 256;
    using Page = std::array<T, kPageSize>;

    Array() { ArrayInit(); }

    // Empty, no pages.
    void ArrayInit();
    // Stores `value` at the end; 1 when stored.
    int Append(T value);
    // Stores `value` at `index` (0 ... size), moving the later values up; 1 when stored.
    int Insert(T value, int index);
    // Drops the value at `index` (0 ... size - 1), moving the later values down.
    void Remove(int index);
    // Frees every page.
    void Reset() { ArrayInit(); }
    // The value at `index`, or -1 (a null pointer) outside 0 ... size - 1.
    T GetValue(int index) const {
        if (index < 0 || index >= size) {
            if constexpr (std::is_pointer_v<T>)
                return nullptr;
            else
                return T(-1);
        }
        return slot(index);
    }

    int size = 0;
    int mallocsize = 0;                            // 256 x pages
    std::vector<std::unique_ptr<Page>> pIndexData; // the page table; pages never move
    int pIndexNum = 0;
    T* pDataEnd = nullptr; // where the next appended value goes

private:
    T& slot(int index) const { return (*pIndexData[index / kPageSize])[index % kPageSize]; }
    void grow();
};

// Binary search of a list sorted by `keyOf`: the index of `key`, or where it would go.
template <class T, class Key, class KeyOf>
int FindSorted(const Array<T>& list, Key key, KeyOf keyOf, bool* found) {
    int low = 0;
    int high = list.size;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const Key middleKey = keyOf(list.GetValue(middle));
        if (middleKey == key) {
            *found = true;
            return middle;
        }
        if (middleKey < key)
            low = middle + 1;
        else
            high = middle;
    }
    *found = false;
    return low;
}

} // namespace searchcore
