#include "serialization/json_grammar.h"

#include "rtl/text_conversion.h"

#include <new>
#include <stdexcept>
#include <string_view>

namespace oru::json {

namespace {

const char white_space[] = " \r\n\t";
const char token_stop[] = " \r\n\t{}[],\"";
const char string_stop[] = "\"\\";

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Replaces the escapes of raw string text in place (the text only shrinks).
ResultCode Unescape(string_t& text) {
    char* const data = text.data();
    const std::uint32_t size = text.size();
    std::uint32_t out = 0;
    for (std::uint32_t i = 0; i < size;) {
        const char c = data[i++];
        if (c != '\\') {
            data[out++] = c;
            continue;
        }
        if (i == size)
            return codes::media_error;
        const char e = data[i++];
        switch (e) {
        case '"':
        case '\\':
        case '/':
            data[out++] = e;
            break;
        case 'b':
            data[out++] = '\b';
            break;
        case 'f':
            data[out++] = '\f';
            break;
        case 'n':
            data[out++] = '\n';
            break;
        case 'r':
            data[out++] = '\r';
            break;
        case 't':
            data[out++] = '\t';
            break;
        case 'u': {
            if (size - i < 4)
                return codes::unexpected;
            std::uint32_t code_point = 0;
            for (int k = 0; k < 4; ++k) {
                const int digit = HexDigit(data[i++]);
                if (digit < 0)
                    return codes::unexpected;
                code_point = code_point * 16 + static_cast<std::uint32_t>(digit);
            }
            if (code_point < 0x80)
                data[out++] = static_cast<char>(code_point);
            else
                out += detail::EncodeUtf8(code_point, data + out); // 2 or 3 bytes for 6 read
            break;
        }
        default:
            return codes::media_error;
        }
    }
    text.resize(out);
    return codes::no_error;
}

// Reads a string whose opening quotation mark is taken: the raw text up to the first quotation mark
// that is not escaped, then the escapes replaced.
ResultCode ReadString(Input& input, string_t& text) {
    for (;;) {
        ResultCode code = input.ReadUntil(text, string_stop, Input::include_stop);
        if (code == codes::invalid_state)
            return codes::media_error; // the input ended inside the string
        if (Failed(code))
            return code;
        if (text[text.size() - 1] == '"')
            break;
        char escaped = 0; // the character after a backslash
        code = input.Get(escaped);
        if (code == codes::invalid_state)
            return codes::media_error;
        if (Failed(code))
            return code;
        if (IsControl(escaped))
            return codes::media_error;
        if (text.resize_nothrow(text.size() + 1, escaped) != codes::no_error)
            return codes::out_of_memory;
    }
    text.resize(text.size() - 1); // the closing quotation mark
    return Unescape(text);
}

template <class T>
T* NewNode(Node** slot) {
    T* node = new (std::nothrow) T();
    if (node)
        *slot = node;
    return node;
}

// Parses the next member or element into the slot that append() adds to its container.
template <class Append>
ResultCode ParseItem(Input& input, std::uint32_t depth, Append append) {
    Node** slot = nullptr;
    try {
        slot = append();
    } catch (const std::bad_alloc&) {
        return codes::out_of_memory;
    }
    return ParseValue(input, slot, depth);
}

// Reads the character after a member or element into c: the closing bracket or ','; anything else is
// media_error.
ResultCode ReadSeparator(Input& input, char close, char& c) {
    if (const ResultCode code = input.Get(c); Failed(code))
        return code;
    return c == close || c == ',' ? codes::no_error : codes::media_error;
}

ResultCode ReadObject(Input& input, ObjectNode& object, std::uint32_t depth) {
    if (depth + 1 > max_depth)
        return codes::media_error;
    ResultCode code = input.Skip(white_space);
    char c = 0;
    if (!Failed(code))
        code = input.Get(c);
    if (Failed(code))
        return code;
    for (;;) {
        if (c == '}')
            return codes::no_error;
        if (c != '"')
            return codes::media_error;
        string_t name;
        if (code = ReadString(input, name); Failed(code))
            return code;
        if (code = input.Skip(white_space); Failed(code))
            return code;
        if (code = input.Expect(":"); Failed(code))
            return code;
        if (code = input.Skip(white_space); Failed(code))
            return code;
        if (code = ParseItem(input, depth + 1, [&] { return object.Append(std::move(name)); }); Failed(code))
            return code;
        if (code = ReadSeparator(input, '}', c); Failed(code) || c == '}')
            return code;
        if (code = input.Skip(white_space); Failed(code))
            return code;
        if (code = input.Get(c); Failed(code))
            return code;
    }
}

ResultCode ReadArray(Input& input, ArrayNode& array, std::uint32_t depth) {
    if (depth + 1 > max_depth)
        return codes::media_error;
    ResultCode code = input.Skip(white_space);
    for (;;) {
        char c = 0;
        if (!Failed(code))
            code = input.Peek(c);
        if (Failed(code))
            return code;
        if (c != ']') {
            if (code = ParseItem(input, depth + 1, [&] { return array.Append(); }); Failed(code))
                return code;
        }
        if (code = ReadSeparator(input, ']', c); Failed(code) || c == ']')
            return code;
        code = input.Skip(white_space);
    }
}

ResultCode ReadToken(Input& input, char first, Node** slot) {
    if (IsControl(first))
        return codes::media_error;
    ValueNode* value = nullptr;
    try {
        string_t token(&first, 1, nullptr);
        const ResultCode code = input.ReadUntil(token, token_stop, 0);
        if (Failed(code) && code != codes::invalid_state) // the end of the input ends the token
            return code;
        if (token.size() == 4 && std::char_traits<char>::compare(token.data(), "null", 4) == 0)
            return codes::no_error; // the slot keeps its null
        value = new ValueNode(std::move(token), false);
    } catch (...) {
        return codes::out_of_memory;
    }
    *slot = value;
    return codes::no_error;
}

} // namespace

ResultCode ParseValue(Input& input, Node** slot, std::uint32_t depth) {
    if (depth + 1 > max_depth)
        return codes::media_error;
    ResultCode code = input.Skip(white_space);
    char c = 0;
    if (!Failed(code))
        code = input.Get(c);
    if (Failed(code))
        return code;
    switch (c) {
    case '"': {
        ValueNode* value = NewNode<ValueNode>(slot);
        code = value ? ReadString(input, value->Text()) : codes::out_of_memory;
        break;
    }
    case '[': {
        ArrayNode* array = NewNode<ArrayNode>(slot);
        code = array ? ReadArray(input, *array, depth + 1) : codes::out_of_memory;
        break;
    }
    case '{': {
        ObjectNode* object = NewNode<ObjectNode>(slot);
        code = object ? ReadObject(input, *object, depth + 1) : codes::out_of_memory;
        break;
    }
    case ',':
    case ':':
    case '=':
    case '>':
    case ']':
    case '}':
        return codes::media_error;
    default:
        code = ReadToken(input, c, slot);
        break;
    }
    if (Failed(code))
        return code;
    return input.Skip(white_space);
}

// --- writer ------------------------------------------------------------------------------------
//
// Layout, with b the indentation given to a container, F and S the first and second options and
// e = (S >= 0):
// - Opening: with F < 0 "{ " (e) or "{"; otherwise, when the new-line flag is set, a line feed and b
//   blanks, then "{" and a line feed. Arrays alike with "[".
// - Members and elements are indented by m = b + S (b when S < 0). From the second one on they are
//   preceded by "," and a line feed (m != 0) or a blank (m == 0 and e); then m blanks.
// - A member: its escaped name in quotation marks, ": " (e) or ":" (or " => " / "=>" with the arrow
//   option), then its child with the new-line flag set for every member but the first and the
//   indentation m + max(F, 0). An element: its child with the new-line flag false and indentation m.
// - A null child is "null".
// - Closing: with F < 0 " }" (e) or "}"; otherwise a line feed, b blanks and "}". Arrays alike.

namespace {

void PutText(Sink& sink, std::string_view text) {
    sink.PutRange(text.data(), text.data() + text.size());
}

ResultCode SinkResult(const Sink& sink) {
    return sink.Ok() ? codes::no_error : codes::out_of_memory;
}

std::uint32_t MemberIndentation(std::uint32_t b, const WriteOptions& options) {
    return options.second >= 0 ? b + static_cast<std::uint32_t>(options.second) : b;
}

void Open(Sink& sink, char bracket, bool new_line, std::uint32_t b, const WriteOptions& options) {
    if (options.first < 0) {
        sink.Put(bracket);
        if (options.second >= 0)
            sink.Put(' ');
        return;
    }
    if (new_line) {
        sink.Put('\n');
        sink.PutRepeated(' ', b);
    }
    sink.Put(bracket);
    sink.Put('\n');
}

void Close(Sink& sink, char bracket, std::uint32_t b, const WriteOptions& options) {
    if (options.first < 0) {
        if (options.second >= 0)
            sink.Put(' ');
        sink.Put(bracket);
        return;
    }
    sink.Put('\n');
    sink.PutRepeated(' ', b);
    sink.Put(bracket);
}

void Separate(Sink& sink, std::uint32_t m, const WriteOptions& options) {
    sink.Put(',');
    if (m != 0)
        sink.Put('\n');
    else if (options.second >= 0)
        sink.Put(' ');
}

void PutQuoted(Sink& sink, const string_t& text) {
    sink.Put('"');
    WriteEscaped(sink, text.data(), text.size());
    sink.Put('"');
}

ResultCode WriteChild(const Node* child, Sink& sink, bool new_line, std::uint32_t indentation,
                      const WriteOptions& options) {
    if (!child) {
        PutText(sink, "null");
        return codes::no_error;
    }
    return child->Write(sink, new_line, indentation, options);
}

} // namespace

void WriteEscaped(Sink& sink, const char* text, std::uint32_t length) {
    static const char hex[] = "0123456789ABCDEF";
    const char* run = text;
    const char* const end = text + length;
    for (const char* p = text; p != end; ++p) {
        const char c = *p;
        char escape = 0;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            escape = c;
            break;
        case '\b':
            escape = 'b';
            break;
        case '\f':
            escape = 'f';
            break;
        case '\n':
            escape = 'n';
            break;
        case '\r':
            escape = 'r';
            break;
        case '\t':
            escape = 't';
            break;
        default:
            if (!IsControl(c))
                continue;
        }
        sink.PutRange(run, p);
        run = p + 1;
        if (escape) {
            const char pair[2] = {'\\', escape};
            sink.PutRange(pair, pair + 2);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            const char unicode[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            sink.PutRange(unicode, unicode + 6);
        }
    }
    sink.PutRange(run, end);
}

ResultCode ValueNode::Write(Sink& sink, bool, std::uint32_t, const WriteOptions&) const {
    if (m_quoted) {
        PutQuoted(sink, m_text);
    } else {
        if (m_text.empty())
            return codes::invalid_state;
        sink.PutRange(m_text.begin(), m_text.end());
    }
    return SinkResult(sink);
}

ResultCode ObjectNode::Write(Sink& sink, bool new_line, std::uint32_t b, const WriteOptions& options) const {
    const bool e = options.second >= 0;
    const std::uint32_t m = MemberIndentation(b, options);
    const std::uint32_t nested = m + static_cast<std::uint32_t>(options.first < 0 ? 0 : options.first);
    Open(sink, '{', new_line, b, options);
    bool first_member = true;
    for (const Member& member : m_members) {
        if (!first_member)
            Separate(sink, m, options);
        if (m != 0)
            sink.PutRepeated(' ', m);
        PutQuoted(sink, member.name);
        if (options.arrow)
            PutText(sink, e ? " => " : "=>");
        else
            PutText(sink, e ? ": " : ":");
        if (const ResultCode code = WriteChild(member.child, sink, !first_member, nested, options);
            Failed(code))
            return code;
        first_member = false;
    }
    Close(sink, '}', b, options);
    return SinkResult(sink);
}

ResultCode ArrayNode::Write(Sink& sink, bool new_line, std::uint32_t b, const WriteOptions& options) const {
    const std::uint32_t m = MemberIndentation(b, options);
    Open(sink, '[', new_line, b, options);
    bool first_element = true;
    for (const Node* child : m_elements) {
        if (!first_element)
            Separate(sink, m, options);
        if (m != 0)
            sink.PutRepeated(' ', m);
        if (const ResultCode code = WriteChild(child, sink, false, m, options); Failed(code))
            return code;
        first_element = false;
    }
    Close(sink, ']', b, options);
    return SinkResult(sink);
}

ResultCode WriteDocument(const Node& root, Sink& sink, const WriteOptions& options) {
    const ResultCode code = root.Write(sink, false, 0, options);
    return Failed(code) ? code : SinkResult(sink);
}

} // namespace oru::json
