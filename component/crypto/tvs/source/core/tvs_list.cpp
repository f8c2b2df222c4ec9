/*
 * Keeps untyped elements in a doubly linked ring closed by a sentinel node inside the TvsList.
 * Clearing and freeing pass each element to the list's release function if it has one, so such a
 * list owns its elements.
 */
#include "tvs/tvs_list.h"

#include "tvs/tvs_alloc.h"

TvsResult TvsListCreate(TvsList** list, void (*release)(void* element)) {
    if (!list)
        return tvsErrInvalidArgument;
    auto* l = static_cast<TvsList*>(TvsAlloc(sizeof(TvsList)));
    if (!l)
        return tvsErrBadAlloc;
    l->count = 0;
    // An empty list is the sentinel linked to itself. Nodes point at its address, so a TvsList
    // must not be copied or moved in memory.
    l->sentinel = TvsListNode{nullptr, &l->sentinel, &l->sentinel};
    l->release = release;
    *list = l;
    return tvsOk;
}

TvsResult TvsListAppend(TvsList* list, void* element) {
    if (!list)
        return tvsErrInvalidArgument;
    auto* node = static_cast<TvsListNode*>(TvsAlloc(sizeof(TvsListNode)));
    if (!node)
        return tvsErrBadAlloc;
    // In an empty list this is the sentinel, so linking needs no special case.
    TvsListNode* last = list->sentinel.previous;
    *node = TvsListNode{element, last, &list->sentinel};
    last->next = node;
    list->sentinel.previous = node;
    ++list->count;
    return tvsOk;
}

void TvsListClear(TvsList* list) {
    if (!list)
        return;
    TvsListNode* node = list->sentinel.next;
    while (node != &list->sentinel) {
        TvsListNode* next = node->next;
        if (list->release)
            list->release(node->element);
        TvsFree(node);
        node = next;
    }
    list->sentinel.next = list->sentinel.previous = &list->sentinel;
    list->count = 0;
}

// Splices the nodes over in constant time and in order; from then on the destination's release
// function applies to them.
void TvsListMoveAll(TvsList* destination, TvsList* source) {
    if (!destination || !source || source == destination || source->count == 0)
        return;
    TvsListNode* first = source->sentinel.next;
    TvsListNode* last = source->sentinel.previous;
    TvsListNode* tail = destination->sentinel.previous;
    tail->next = first;
    first->previous = tail;
    last->next = &destination->sentinel;
    destination->sentinel.previous = last;
    destination->count += source->count;
    // Without this the source would still reach the moved nodes and free them again.
    source->sentinel.next = source->sentinel.previous = &source->sentinel;
    source->count = 0;
}

void TvsListFree(TvsList* list) {
    if (!list)
        return;
    TvsListClear(list);
    TvsFree(list);
}
