#include "xml_document.h"

#include <gtest/gtest.h>

namespace {

using namespace tl_service::xml;

TEST(XmlNames, EncodeOnlyWhatXmlCannotCarry) {
    struct Case {
        std::string name;
        const char* encoded;
    };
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

} // namespace
