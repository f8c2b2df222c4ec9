// Calls into a result callbacks table: an empty entry is skipped (0), an empty question counts as yes.
#pragma once

#include "tvs/tvs_callbacks.h"

#include <utility>

template <typename... P, typename... A>
TvsResult TvsNotify(TvsResultCallbacks* callbacks,
                    TvsResult (*TvsResultCallbackTable::*entry)(TvsResultCallbacks*, P...),
                    A&&... arguments) {
    if (!callbacks || !callbacks->table)
        return tvsOk;
    auto function = callbacks->table->*entry;
    return function ? function(callbacks, std::forward<A>(arguments)...) : tvsOk;
}

template <typename... P, typename... A>
void TvsNotifyVoid(TvsResultCallbacks* callbacks,
                   void (*TvsResultCallbackTable::*entry)(TvsResultCallbacks*, P...), A&&... arguments) {
    if (!callbacks || !callbacks->table)
        return;
    auto function = callbacks->table->*entry;
    if (function)
        function(callbacks, std::forward<A>(arguments)...);
}

// A question: 1 yes (also for an empty entry), 0 no, negative a failure.
inline TvsResult TvsAsk(TvsResultCallbacks* callbacks,
                        TvsResult (*TvsResultCallbackTable::*entry)(TvsResultCallbacks*)) {
    if (!callbacks || !callbacks->table || !(callbacks->table->*entry))
        return 1;
    const TvsResult answer = (callbacks->table->*entry)(callbacks);
    return answer < 0 ? answer : (answer ? 1 : 0);
}
