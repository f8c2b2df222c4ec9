// Helpers of the JSON tests: parse a text into a tree, write a tree back.
#pragma once

#include "serialization/json_grammar.h"

#include <memory>
#include <string>
#include <string_view>

namespace oru_test {

struct Tree {
    // A failing code does not imply a null root: ParseText sets both fields from whatever the
    // parser left, so tests should check code before trusting the tree.
    oru::ResultCode code = 0;
    std::unique_ptr<oru::json::Node> root;
};

inline Tree ParseText(std::string_view text) {
    oru::json::MemoryInput input(text.data(), text.data() + text.size());
    oru::json::Node* root = nullptr;
    Tree tree;
    tree.code = oru::json::ParseValue(input, &root, 0);
    // Taken over whatever the code says, so a node left by a failed parse is still freed with the
    // Tree.
    tree.root.reset(root);
    return tree;
}

inline std::string WriteText(const oru::json::Node* root, std::int32_t first, std::int32_t second,
                             bool arrow = false, oru::ResultCode* code = nullptr) {
    // This return comes before *code is assigned, so a caller that passes code must initialise it
    // for a null root.
    if (!root)
        return "null";
    oru::string_t out;
    oru::json::StringSink sink(out);
    oru::json::WriteOptions options;
    options.first = first;
    options.second = second;
    options.arrow = arrow;
    const oru::ResultCode result = oru::json::WriteDocument(*root, sink, options);
    if (code)
        *code = result;
    return std::string(out.data(), out.size());
}

inline std::string Compact(const oru::json::Node* root) {
    return WriteText(root, -1, -1);
}

} // namespace oru_test
