// TvsList: the core's circular list. Nodes form a ring through a sentinel; the list may own its
// elements through a release function.
#pragma once

#include "tvs/tvs_result.h"

#include <cstdint>

struct TvsListNode {
    void* element;
    TvsListNode* previous;
    TvsListNode* next;
};

struct TvsList {
    std::uint32_t count;
    TvsListNode sentinel;
    void (*release)(void* element);
};

// A new empty list: -3 without out pointer, -7 out of memory.
TvsResult TvsListCreate(TvsList** list, void (*release)(void* element));
// Appends at the end: -3 without list, -7 out of memory (the element is then not released).
TvsResult TvsListAppend(TvsList* list, void* element);
// Releases every element (with the release function, when there is one) and node; the list stays.
void TvsListClear(TvsList* list);
// Moves every node of `source`, in order, to the end of `destination`.
void TvsListMoveAll(TvsList* destination, TvsList* source);
// Clears and releases the list (null: nothing).
void TvsListFree(TvsList* list);

// Walks the elements in order: for (TvsListNode* n = TvsListFirst(l); n != TvsListEnd(l); n = n->next).
inline TvsListNode* TvsListFirst(const TvsList* list) {
    return list->sentinel.next;
}
inline const TvsListNode* TvsListEnd(const TvsList* list) {
    return &list->sentinel;
}
