/*
 * Checks the XML layer beneath the storage: escaping of names, parsing to a tree of elements,
 * writing the tree back, and the limits on what is accepted. Parse answers with a result code and
 * fills a shared pointer to the root, which stays null when the text is refused. Names in the tree
 * are the decoded ones, and writing encodes them again, so the name tests and the document tests
 * depend on the same rules. The later tests use oversized, deeply nested and ambiguous input, and
 * destroy a tree deeper than Parse would build.
 */
#include "xml_document.h"

#include <gtest/gtest.h>

namespace {

using namespace tl_service::xml;

TEST(XmlNames, EncodeOnlyWhatXmlCannotCarry) {
    struct Case {
        std::string name;
        const char* encoded;
    };
    // An escape is "_xHH_" with the byte's hex value. A digit may not start an XML name, so only
    // the first character of "0x1f" is escaped: '0' is 0x30, giving "_x30_" followed by "x1f".
    // Characters outside ASCII are escaped byte by byte, so the two bytes C3 A4 give two escapes.
    const Case cases[] = {
        {"component", "component"}, {"trace_prefix", "trace_prefix"},
        {"0x1f", "_x30_x1f"},       {"a b", "a_x20_b"},
        {"_x41_", "_x5F_x41_"}, // an escape-like text is escaped itself
        {"a:b", "a_x3A_b"},         {"\xC3\xA4", "_xC3__xA4_"},
        {".hidden", "_x2E_hidden"}, {std::string("a\0b", 3), "a_x00_b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeName(c.name).toStdString(), c.encoded);
        EXPECT_EQ(DecodeName(EncodeName(c.name)), c.name) << c.encoded;
    }
    EXPECT_EQ(DecodeName("plain_xZZ_"), "plain_xZZ_"); // not an escape
}

// Attributes keep their written order, z before a, and are not sorted. The comment and the loose
// text leave no trace: the root has just the three children b, a and b.
TEST(XmlDocument, ReadsElementsAndAttributesInDocumentOrder) {
    std::shared_ptr<Element> root;
    ASSERT_EQ(
        Parse("<?xml version=\"1.0\"?><!-- c --><r z=\"1\" a=\"2\">text<b/><a x=\"&lt;&amp;\"/><b/></r>",
              root),
        0);
    EXPECT_EQ(root->name, "r");
    ASSERT_EQ(root->attributes.size(), 2u);
    EXPECT_EQ(root->attributes[0].first, "z");
    EXPECT_EQ(root->attributes[1].first, "a");
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[1]->name, "a");
    EXPECT_EQ(root->children[1]->attributes[0].second, "<&");

    std::shared_ptr<Element> again;
    ASSERT_EQ(Parse(Write(*root), again), 0);
    // Compares two written forms and not the source text, which held a comment and loose text that
    // the tree does not keep.
    EXPECT_EQ(Write(*again), Write(*root));
}

TEST(XmlDocument, RefusesTextThatIsNotXml) {
    for (const char* text : {"", "plain", "<a>", "<a></b>", "<a/><b/>"}) {
        std::shared_ptr<Element> root;
        EXPECT_EQ(Parse(text, root), oru::codes::syntax_error) << text;
        EXPECT_EQ(root, nullptr);
    }
}

TEST(XmlDocument, RefusesAnEntityExpansionBomb) {
    // Ten levels of ten references each: 10^10 characters if it were expanded.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e0 \"aaaaaaaaaa\">";
    // Each level refers ten times to the one before. e0 has 10 characters, e1 has 100, and e9, the
    // last one built, would have 10^10.
    for (int level = 1; level < 10; ++level) {
        bomb += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&e" + std::to_string(level - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><r v=\"&e9;\"/>";
    std::shared_ptr<Element> root;
    EXPECT_EQ(Parse(QByteArray::fromStdString(bomb), root), oru::codes::syntax_error);
}

// Gives depth opening tags, followed by as many closing ones if asked: depth 2 closed is
// "<a><a></a></a>". Unclosed text tests that the depth limit acts without waiting for the end of
// the input.
std::string Nested(std::size_t depth, bool closed) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    if (closed)
        for (std::size_t i = 0; i < depth; ++i)
            text += "</a>";
    return text;
}

// Crafted documents and what the reader answers: 0x80000310 "Syntax error", the storage's open failure,
// for all that it must not take; nothing deeper than the limit is ever built.
TEST(XmlDocument, CraftedDocuments) {
    const std::string long_name(max_encoded_name_length + 1, 'n');
    std::string wide_name; // 500 characters to read, 5000 to write: each of its two bytes is "_xHH_"
    for (int i = 0; i < 500; ++i)
        wide_name += "\xC3\xA4";
    // Two attributes collide when their decoded names are equal. "_x61_" decodes to "a", as 0x61
    // is that letter, and "p_x3A_b" decodes to "p:b", as 0x3A is the colon. XML itself sees
    // different names in both pairs, so the reader has to find the clash after decoding. The
    // entity case places its nesting inside a replacement text, where the depth must count too.
    const struct {
        const char* name;
        std::string text;
        oru::ResultCode expected;
    } cases[] = {
        {"nested to the limit", Nested(max_depth, true), 0},
        {"one level deeper", Nested(max_depth + 1, true), oru::codes::syntax_error},
        {"a few thousand levels", Nested(3000, true), oru::codes::syntax_error},
        {"25,000 levels, never closed", Nested(25000, false), oru::codes::syntax_error},
        {"nesting through entities",
         "<!DOCTYPE r [<!ENTITY e \"" + Nested(300, true) + "\">]><r><b>&e;</b></r>",
         oru::codes::syntax_error},
        {"values whose names read alike", "<r a=\"1\" _x61_=\"2\"/>", oru::codes::syntax_error},
        {"prefixed values whose names read alike", "<r xmlns:p=\"u\" p:b=\"1\" p_x3A_b=\"2\"/>",
         oru::codes::syntax_error},
        {"a name longer than the reader takes", "<" + long_name + "/>", oru::codes::syntax_error},
        {"a name that would be too long once written", "<r " + wide_name + "=\"1\"/>",
         oru::codes::syntax_error},
        {"a character reference to NUL", "<r v=\"a&#0;b\"/>", oru::codes::syntax_error},
    };
    for (const auto& c : cases) {
        std::shared_ptr<Element> root;
        EXPECT_EQ(Parse(QByteArray::fromStdString(c.text), root), c.expected) << c.name;
        // The root must be set exactly when the result is 0, so a refused document leaves no
        // partial tree behind.
        EXPECT_EQ(root != nullptr, c.expected == 0) << c.name;
    }
}

TEST(XmlDocument, ADeepTreeIsDestroyedWithoutRecursion) {
    // Far deeper than any document may be: a recursive destruction would run out of stack.
    auto root = std::make_shared<Element>();
    // The chain is built and later measured with a plain pointer in a loop, so the test itself
    // does not recurse either.
    Element* last = root.get();
    for (int i = 0; i < 200000; ++i) {
        last->children.push_back(std::make_shared<Element>());
        last = last->children.back().get();
    }
    // This element lies two levels below the root. With 200000 levels under the root, 200000 - 2
    // remain under it, the number expected at the end. Taking the tree apart must therefore stop
    // at an element that has another owner.
    std::shared_ptr<Element> kept = root->children[0]->children[0]; // a handle into the middle
    root.reset();
    std::size_t depth = 0;
    for (Element* e = kept.get(); !e->children.empty(); e = e->children[0].get())
        ++depth;
    EXPECT_EQ(depth, 200000u - 2); // a sub-tree that someone still holds stays whole
}

TEST(XmlNames, StorableNamesReadBack) {
    // The limit applies to the encoded length. A byte such as 0x01 takes five characters, "_x01_",
    // so a fifth of the limit still fits and one byte more does not, while 'n' counts as one. The
    // value flag tells whether the name is for an attribute or for a node: "xmlns" is refused only
    // as an attribute.
    const struct {
        std::string name;
        bool value;
        bool storable;
    } cases[] = {
        {"", false, false},
        {std::string(max_encoded_name_length, 'n'), false, true},
        {std::string(max_encoded_name_length + 1, 'n'), true, false},
        {std::string(max_encoded_name_length / 5, '\x01'), true, true}, // five characters a byte
        {std::string(max_encoded_name_length / 5 + 1, '\x01'), false, false},
        {"xmlns", true, false}, // the reader would take it for a namespace declaration
        {"xmlns", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStorableName(c.name, c.value), c.storable) << c.name.size() << " " << c.value;
}

} // namespace
