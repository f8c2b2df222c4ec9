// The JSON reader and writer of the framework's JSON storage.
//
// Reader. One value is read into a new node (or null) per call, with these rules:
// - White space is blank, carriage return, line feed and tab; text after the top-level value is not
//   examined.
// - A bare token runs up to white space, a brace, a bracket, a comma or a quotation mark; "null" is a
//   null child, any other token (numbers, true, false, any word) an unquoted value with the token's
//   text. A token may not start with ",", ":", "=", ">", "]" or "}".
// - Strings may not hold raw control characters; the escapes \" \\ \/ \b \f \n \r \t and \uXXXX are
//   replaced (\u as UTF-8 of that code point, a surrogate on its own as 3 bytes), bytes from 0x80 on
//   pass unchanged.
// - A comma before "}" or "]" is accepted.
// - The top-level value has depth 1; a container adds 2 for the values it holds; a depth above 3000
//   stops the reader.
// Codes: syntax errors and too deep nesting 0x80000059 "Media error"; bad \u escapes 0x80000040
// "Unexpected"; a missing ":" after a member name 0x8000004C "Not found"; the end of the input where a
// character is needed 0x8000006A "Invalid state"; a failed allocation 0x80000041. On error the reader
// stops at once; the nodes already built stay in the caller's tree.
//
// Writer (Node::Write): see json_grammar.cpp for the layout. A child's write error stops the container
// at once; a sink whose ok flag went false makes the write answer 0x80000041 "Out of memory".
#pragma once

#include "serialization/json_input.h"
#include "serialization/json_node.h"
#include "serialization/json_sink.h"

#include <cstdint>

namespace oru::json {

constexpr std::uint32_t max_depth = 3000;

// Reads one value at `depth` + 1 into `*slot` (which must hold null).
ResultCode ParseValue(Input& input, Node** slot, std::uint32_t depth);

// Writes a document from its root node (new-line flag false, indentation 0).
ResultCode WriteDocument(const Node& root, Sink& sink, const WriteOptions& options);

// Writes a name or a quoted value's text with its escapes, without the quotation marks.
void WriteEscaped(Sink& sink, const char* text, std::uint32_t length);

} // namespace oru::json
