// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/Array.h"

#include "DKVoip/Public/SearchCore/MultiPYinWord.h"
#include "DKVoip/Public/SearchCore/SearchData.h"

namespace searchcore {

// Drops every page, and shrink_to_fit also frees the page table; both the constructor and Reset
// use it.
template <class T> void Array<T>::ArrayInit() {
    size = 0;
    mallocsize = 0;
    pIndexData.clear();
    pIndexData.shrink_to_fit();
    pIndexNum = 0;
    pDataEnd = nullptr;
}

// Adds one page and points pDataEnd at the next free slot: at size 256 the new page makes
// mallocsize 512, and pDataEnd points at slot 256.
template <class T> void Array<T>::grow() {
    pIndexData.push_back(std::make_unique<Page>());
    pIndexNum = static_cast<int>(pIndexData.size());
    mallocsize = pIndexNum * kPageSize;
    pDataEnd = &slot(size);
}

template <class T> int Array<T>::Append(T value) {
    return Insert(value, size);
}

template <class T> int Array<T>::Insert(T value, int index) {
    if (index < 0 || index > size)
        return 0;
    if (size == mallocsize)
        grow();
    // Shifts from the top down, so no value is overwritten before it has moved.
    for (int k = size; k > index; --k)
        slot(k) = slot(k - 1);
    slot(index) = value;
    ++size;
    // When the last page is full there is no next slot, so pDataEnd stays null until grow().
    pDataEnd = size < mallocsize ? &slot(size) : nullptr;
    return 1;
}

template <class T> void Array<T>::Remove(int index) {
    if (index < 0 || index >= size)
        return;
    for (int k = index; k + 1 < size; ++k)
        slot(k) = slot(k + 1);
    --size;
    pDataEnd = &slot(size);
}

template class Array<int>;
template class Array<SearchData*>;
template class Array<MultiPYinWord*>;

} // namespace searchcore
