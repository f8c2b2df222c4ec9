#pragma once

/// The WRITE step of a settings property: stores the current value of source into member (converted to
/// the member's type) and notifies, also when the value did not change. A null source changes nothing.
template <typename Kind>
void assignSettingValue(Kind& member, const Kind* source) {
    if (!source)
        return;
    member.storeValue(source->variant());
    member.notify();
}
