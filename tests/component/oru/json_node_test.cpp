/*
 * Checks the three kinds of JSON nodes through their common child operations: arrays that take
 * names as indexes, objects that compare whole names, and values that refuse children. Adding or
 * finding a child yields a slot, the place that holds the child's pointer; a new slot is null
 * until the test stores a node through it, and a null slot counts and is written as JSON null. The
 * result codes separate a name of the wrong form from a child that is not there.
 */
#include "json_test_util.h"

#include "serialization/json_node.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace oru;
using json::ChildKind;
using json::Node;
using oru_test::Compact;

Node* Value(const char* text) {
    return new json::ValueNode(string_t(text), false);
}

// Index 3 in an empty array creates positions 0 to 2 as nulls and returns the slot of position 3.
// Leading zeros do not matter, so "0003" and "3" are the same place. A position is free for
// AddChild as long as its slot is null.
TEST(JsonArrayNode, AddsByIndexFillingTheGapWithNulls) {
    json::ArrayNode array;
    Node** slot = nullptr;
    ASSERT_EQ(array.AddChild("0003", slot), 0);
    *slot = Value("3");
    EXPECT_EQ(Compact(&array), "[null,null,null,3]");
    EXPECT_EQ(array.AddChild("3", slot), codes::already_done); // occupied
    ASSERT_EQ(array.AddChild("1", slot), 0);                   // below the end, still null
    *slot = Value("1");
    ASSERT_EQ(array.AddChild("00000000000000000000004", slot), 0); // any number of digits
    *slot = Value("4");
    EXPECT_EQ(Compact(&array), "[null,1,null,3,4]");
}

TEST(JsonArrayNode, RefusesNamesThatAreNotIndexes) {
    json::ArrayNode array;
    Node** slot = nullptr;
    for (const char* name : {"", "a", "1a", "-1", " 1", "+1"}) {
        EXPECT_EQ(array.AddChild(name, slot), codes::invalid_argument) << name;
        EXPECT_EQ(array.FindChild(name, slot), codes::invalid_argument) << name;
        EXPECT_EQ(array.RemoveChild(name), codes::invalid_argument) << name;
    }
}

// The names include 2^64 and 2^32, which would wrap to index 0 in 64 or 32 bits and then be
// accepted by the empty array. Searching beyond the end gives not_found, whereas adding there is
// refused as an argument.
TEST(JsonArrayNode, HugeIndexesNeitherOverflowNorExhaustMemory) {
    json::ArrayNode array;
    Node** slot = nullptr;
    const std::string huge(400, '9');
    for (const std::string& name : {huge, std::string("18446744073709551616"), std::string("4294967296"),
                                    std::to_string(json::ArrayNode::max_gap + 1)}) {
        EXPECT_EQ(array.FindChild(name, slot), codes::not_found) << name;
        EXPECT_EQ(array.RemoveChild(name), codes::not_found) << name;
        EXPECT_EQ(array.AddChild(name, slot), codes::invalid_argument) << name;
    }
    EXPECT_EQ(array.Count(), 0u);
    ASSERT_EQ(array.AddChild(std::to_string(json::ArrayNode::max_gap), slot), 0);
    // The largest permitted gap gives max_gap nulls and the new slot after them.
    EXPECT_EQ(array.Count(), json::ArrayNode::max_gap + 1);
}

TEST(JsonArrayNode, FindsRemovesAndNamesElementsByKind) {
    auto tree = oru_test::ParseText(R"([1,[2],null,"x",{}])");
    ASSERT_EQ(tree.code, 0);
    Node& array = *tree.root;
    std::uint32_t values = 0, nodes = 0;
    ASSERT_EQ(array.CountChildren(ChildKind::values, values), 0);
    ASSERT_EQ(array.CountChildren(ChildKind::nodes, nodes), 0);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(nodes, 3u); // the array, null and the object

    string_t text;
    std::string_view name;
    Node** slot = nullptr;
    ASSERT_EQ(array.NthChild(1, ChildKind::values, text, &name, &slot), 0);
    // The name is the position in the array, not the rank among the values: "x" is the second
    // value but stands at position 3.
    EXPECT_EQ(name, "0003");
    ASSERT_EQ(array.NthChild(2, ChildKind::nodes, text, &name, &slot), 0);
    EXPECT_EQ(name, "0004");
    EXPECT_TRUE((*slot)->AsObject());
    EXPECT_EQ(array.NthChild(3, ChildKind::nodes, text, &name, &slot), codes::not_found);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(array.NthChild(0, ChildKind::nodes, text, nullptr, &slot), codes::invalid_argument);

    ASSERT_EQ(array.FindChild("1", slot), 0);
    EXPECT_TRUE((*slot)->AsArray());
    EXPECT_EQ(array.FindChild("5", slot), codes::not_found);
    ASSERT_EQ(array.RemoveChild("0"), 0);
    EXPECT_EQ(Compact(&array), R"([[2],null,"x",{}])");
    // Removing the first element moved the others down, so the four that are left have the names 0
    // to 3.
    EXPECT_EQ(array.RemoveChild("4"), codes::not_found);
}

TEST(JsonArrayNode, NamesPositionsWithAtLeastFourDigits) {
    json::ArrayNode array;
    Node** slot = nullptr;
    ASSERT_EQ(array.AddChild("12345", slot), 0);
    *slot = Value("1");
    string_t text;
    std::string_view name;
    ASSERT_EQ(array.NthChild(0, ChildKind::values, text, &name, &slot), 0);
    EXPECT_EQ(name, "12345");
    ASSERT_EQ(array.NthChild(9, ChildKind::nodes, text, &name, &slot), 0);
    EXPECT_EQ(name, "0009");
}

TEST(JsonObjectNode, KeepsDuplicateNamesAndFindsTheFirst) {
    json::ObjectNode object;
    Node** slot = nullptr;
    ASSERT_EQ(object.AddChild("a", slot), 0);
    *slot = Value("1");
    ASSERT_EQ(object.AddChild("a", slot), 0);
    *slot = Value("2");
    // The length is given because a C string would end at the zero byte and the name would become
    // "b".
    ASSERT_EQ(object.AddChild(std::string_view("b\0c", 3), slot), 0);
    EXPECT_EQ(object.Count(), 3u);
    ASSERT_EQ(object.FindChild("a", slot), 0);
    EXPECT_EQ(Compact(*slot), "1");
    EXPECT_EQ(object.FindChild("b", slot), codes::not_found); // the whole name is compared
    EXPECT_EQ(object.FindChild(std::string_view("b\0c", 3), slot), 0);
    ASSERT_EQ(object.RemoveChild("a"), 0);
    ASSERT_EQ(object.FindChild("a", slot), 0);
    EXPECT_EQ(Compact(*slot), "2");
    EXPECT_EQ(object.RemoveChild("x"), codes::not_found);
}

// A caller may keep a slot while other members are added and removed, so members must not move in
// memory; the pointer from the first call is used after 101 changes.
TEST(JsonObjectNode, SlotsStayValidWhileSiblingsComeAndGo) {
    json::ObjectNode object;
    Node** first = nullptr;
    ASSERT_EQ(object.AddChild("first", first), 0);
    Node** other = nullptr;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(object.AddChild("x", other), 0);
    ASSERT_EQ(object.RemoveChild("x"), 0);
    *first = Value("1");
    Node** found = nullptr;
    ASSERT_EQ(object.FindChild("first", found), 0);
    EXPECT_EQ(found, first);
}

TEST(JsonValueNode, HasNoChildren) {
    json::ValueNode value;
    EXPECT_TRUE(value.Quoted());
    EXPECT_TRUE(value.Text().empty());
    // Starts as a pointer that is not null, so the later check proves that FindChild cleared it.
    Node** slot = reinterpret_cast<Node**>(&value);
    std::uint32_t count = 0;
    EXPECT_EQ(value.AddChild("a", slot), codes::not_supported);
    EXPECT_EQ(value.RemoveChild("a"), codes::not_supported);
    EXPECT_EQ(value.FindChild("a", slot), codes::not_supported);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(value.CountChildren(ChildKind::values, count), codes::not_supported);
    string_t text;
    std::string_view name("x");
    EXPECT_EQ(value.NthChild(0, ChildKind::values, text, &name, &slot), codes::not_supported);
    EXPECT_TRUE(name.empty());
    // The missing slot argument is reported before the fact that a value has no children.
    EXPECT_EQ(value.NthChild(0, ChildKind::values, text, &name, nullptr), codes::invalid_argument);
}

} // namespace
