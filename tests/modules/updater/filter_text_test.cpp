// The component list of a filter's text.
#include "filter_text.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
    const char* text;
    // Tells a text without the item from one whose item is empty: "ComponentID=:Lang=en" has a
    // list of no components, while "" has no list.
    bool has_list;
    std::vector<std::string> components;
};

TEST(FilterText, ReadsTheComponentIdItem) {
    const FilterCase cases[] = {
        {"App=TRP 4.1.0.474:Lang=ru:Target=6:ComponentID=Updater;TVSCRL;TRPC",
         true,
         {"Updater", "TVSCRL", "TRPC"}},
        {"ComponentID=A;B:Filter=x:Lang=en", true, {"A", "B"}},
        {"ComponentID=A;;B;", true, {"A", "B"}},
        {"ComponentID=:Lang=en", true, {}},
        {"App=TRP 4.1.0.474:Lang=en:Target=6", false, {}},
        {"", false, {}},
        {"XComponentID=A", false, {}},
    };
    for (const FilterCase& c : cases) {
        const auto ids = updater_engine::ComponentIds(c.text);
        // Checked before the contents, since an absent list has nothing to compare; empty names
        // are dropped, so "A;;B;" yields A and B.
        ASSERT_EQ(ids.has_value(), c.has_list) << c.text;
        if (ids) {
            EXPECT_EQ(*ids, c.components) << c.text;
        }
    }
}

} // namespace
