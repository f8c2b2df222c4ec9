// The component catalogue parser: well-formed catalogues, the parts it ignores, and malformed input.
#include "common/argumentexception.h"
#include "configuration/xmlparser.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A compact text form of the parse result: pages "P[name]", groups "G[name]", elements
// "E[name,version]" with their updates items "(tree|component|App)", fidgeties "F(tree|component)".
QString dump(const ConfigurationData& data) {
    // Each record becomes one entry in parts, in document order, and the entries are joined by
    // single spaces at the end. A catalogue with no pages and no fidgeties therefore gives the
    // empty string.
    QStringList parts;
    for (const PageRecord& page : data.pages) {
        parts << "P[" + page.name + "]";
        for (const GroupRecord& group : page.groups) {
            parts << "G[" + group.name + "]";
            for (const ElementRecord& element : group.elements) {
                // Name and version are both written even when empty, so an element without a
                // version shows as "E[A,]". The updates are appended to the same entry without a
                // space, which keeps them visibly tied to their element.
                QString text = "E[" + element.name + "," + element.version + "]";
                for (const UpdatesItem& item : element.updates)
                    text += "(" + item.tree + "|" + item.component + "|" + item.App + ")";
                parts << text;
            }
        }
    }
    // Fidgeties come after all the pages, wherever they stood in the XML, so the expected texts
    // end with them.
    for (const FidgetyItem& item : data.fidgeties)
        parts << "F(" + item.tree + "|" + item.component + ")";
    return parts.join(" ");
}

// For documents that should load: if load throws, the exception leaves this helper and fails the
// calling test. The buffer is declared before the parser, so it outlives it.
ConfigurationData parseText(const QByteArray& xml) {
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    XmlParser parser;
    EXPECT_TRUE(parser.load(&buffer));
    return parser.parse();
}

struct ParseCase {
    const char* name;
    const char* xml;
    const char* expected;
};

TEST(XmlParser, ParsesCataloguesIntoPagesGroupsElementsAndFidgeties) {
    // The expected texts show two rules of the parser. An element with updates blocks ends with
    // one more item, "(||)" here, while an element holding tree, component and App directly gives
    // a single item made of them, "(t|c|a)". A page name counts when it is the first child
    // element: after a group it is dropped and the page shows as "P[]", but a comment in front of
    // it does no harm.
    const ParseCase cases[] = {
        {"full catalogue",
         "<main><page><name>P1</name><group><name>G1</name>"
         "<element><name>A</name><version>1.0</version>"
         "<updates><tree>index/a.xml</tree><component>X;Y</component><App>App1</App></updates></element>"
         "</group></page><fidgeties><updates><tree>1</tree><component>Z</component></updates></fidgeties></"
         "main>",
         "P[P1] G[G1] E[A,1.0](index/a.xml|X;Y|App1)(||) F(1|Z)"},
        {"empty main", "<main/>", ""},
        {"page whose name comes after its group",
         "<main><page><group><name>G</name></group><name>late</name></page></main>", "P[] G[G]"},
        {"a comment before the page name is ignored", "<main><page><!-- note --><name>P</name></page></main>",
         "P[P]"},
        {"element with two updates gets a third, empty item",
         "<main><page><group><element><name>A</name>"
         "<updates><tree>t1</tree><component>c1</component></updates>"
         "<updates><component>c2</component><App>a2</App></updates></element></group></page></main>",
         "P[] G[] E[A,](t1|c1|)(|c2|a2)(||)"},
        {"element with its own tree, component and App",
         "<main><page><group><element><name>A</name><tree>t</tree><component>c</component><App>a</App>"
         "</element></group></page></main>",
         "P[] G[] E[A,](t|c|a)"},
        {"the last of repeated leaves counts",
         "<main><page><group><element><name>A</name><name>B</name><version>1</version><version>2</version>"
         "<updates><tree>t1</tree><tree>t2</tree></updates></element></group></page></main>",
         "P[] G[] E[B,2](t2||)(||)"},
        {"fidgeties under a page are ignored, two under main both count",
         "<main><page><fidgeties><updates><tree>x</tree></updates></fidgeties></page>"
         "<fidgeties><updates><tree>1</tree><component>A</component></updates><other/></fidgeties>"
         "<fidgeties><updates><tree>2</tree><component>B</component></updates></fidgeties></main>",
         "P[] F(1|A) F(2|B)"},
        {"names are case-sensitive and unknown elements are skipped",
         "<main><Page><name>no</name></Page><page><Group/><group><Element/></group></page><extra/></main>",
         "P[] G[]"},
        {"attributes are ignored",
         "<main version=\"3\"><page id=\"1\"><name lang=\"en\">P</name></page></main>", "P[P]"},
        {"namespaced catalogue", "<main xmlns=\"urn:catalogue\"><page><name>P</name></page></main>", "P[P]"},
    };
    // The row name is printed on a mismatch, and EXPECT_EQ lets the remaining rows run.
    for (const ParseCase& c : cases)
        EXPECT_EQ(dump(parseText(c.xml)), QString(c.expected)) << c.name;
}

struct FailureCase {
    const char* name;
    // A QByteArray rather than a C string, because one row holds a real NUL byte and a C string
    // would end there. That row also passes the length 3 explicitly, or only "A" would be stored.
    QByteArray xml;
    bool failsToLoad; // else the parse fails
    const char* message;
};

// A document whose entities expand tenfold at each of seven levels.
QByteArray entityBomb() {
    // a0 is ten characters long and each later entity repeats the one before it ten times, so a1
    // gives 100 characters and a7 gives 100,000,000, from a document of less than 1 KB.
    QByteArray xml = "<!DOCTYPE main [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int level = 1; level < 8; ++level) {
        xml += "<!ENTITY a" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            xml += "&a" + QByteArray::number(level - 1) + ";";
        xml += "\">";
    }
    return xml + "]><main><page><name>&a7;</name></page></main>";
}

// Elements nested `depth` levels below "main" (a large input is made here, not stored).
QByteArray nested(int depth, bool closed) {
    // "main" is a level of its own, so a depth of 3 opens four elements. When closed is false, the
    // end tag of "main" is left out as well.
    QByteArray xml = "<main>" + QByteArray("<x>").repeated(depth);
    return closed ? xml + QByteArray("</x>").repeated(depth) + "</main>" : xml;
}

// The name is inserted as raw bytes without escaping, so references such as "&#0;" and NUL bytes
// reach the parser as they are.
QByteArray productNamed(const QByteArray& name) {
    return "<main><page><group><element><name>" + name + "</name></element></group></page></main>";
}

TEST(XmlParser, RefusesMalformedCatalogues) {
    // Documents that are not well-formed or exceed a limit are refused by load. The last two rows
    // are well-formed, so they load, and parse then refuses them for their root element.
    const FailureCase cases[] = {
        {"nested deeper than the limit", nested(XmlParser::maxDepth, true), true,
         "Cannot load configuration file"},
        {"25,000 nested elements, never closed", nested(25000, false), true,
         "Cannot load configuration file"},
        {"a product name with a NUL reference", productNamed("A&#0;B"), true,
         "Cannot load configuration file"},
        {"a product name with a NUL byte", productNamed(QByteArray("A\0B", 3)), true,
         "Cannot load configuration file"},
        {"a NUL through an entity", "<!DOCTYPE main [<!ENTITY n \"&#0;\">]>" + productNamed("A&n;B"), true,
         "Cannot load configuration file"},
        {"entity expansion bomb", entityBomb(), true, "Cannot load configuration file"},
        {"empty file", "", true, "Cannot load configuration file"},
        {"not XML", "updater", true, "Cannot load configuration file"},
        {"unclosed element", "<main><page></main>", true, "Cannot load configuration file"},
        {"two roots", "<main/><main/>", true, "Cannot load configuration file"},
        {"wrong root", "<config><page/></config>", false, "Initialization XML file error"},
        {"root in another case", "<Main/>", false, "Initialization XML file error"},
    };
    for (const FailureCase& c : cases) {
        QBuffer buffer;
        buffer.setData(c.xml);
        buffer.open(QIODevice::ReadOnly);
        // A new parser for each row, so that an error text left by one row cannot satisfy the
        // check of the next.
        XmlParser parser;
        try {
            parser.load(&buffer);
            // Reached only when load did not throw, which is right just for the rows that fail in
            // parse.
            EXPECT_FALSE(c.failsToLoad) << c.name;
            parser.parse();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ArgumentException& e) {
            // The exception type tells which step refused the document: ArgumentException belongs
            // to parse and std::runtime_error to load. An exception of the wrong type fails the
            // row even if its message matches.
            EXPECT_FALSE(c.failsToLoad) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(c.failsToLoad) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
            // After a failed load the parser object can still be asked for the details that the
            // fixed exception message leaves out.
            EXPECT_FALSE(parser.errorMessage().isEmpty()) << c.name;
        }
    }
}

TEST(XmlParser, ReadsCataloguesNestedUpToTheLimit) {
    // With "main" counted, this document is exactly maxDepth levels deep and is accepted; one
    // level more is the first row of the refused cases. The text is empty because the "x" elements
    // are unknown and skipped.
    EXPECT_EQ(dump(parseText(nested(XmlParser::maxDepth - 1, true))), "");
}

TEST(XmlParser, ParseWithoutALoadedDocumentFails) {
    XmlParser parser;
    EXPECT_THROW(parser.parse(), ArgumentException);
    // A null device is reported as a wrong argument, unlike an unreadable document, which gives
    // std::runtime_error.
    EXPECT_THROW(parser.load(nullptr), ArgumentException);
}

TEST(XmlParser, LoadReadsFromTheStartAndClearsTheLastError) {
    QBuffer broken;
    broken.setData("<main><page>");
    broken.open(QIODevice::ReadOnly);
    XmlParser parser;
    EXPECT_THROW(parser.load(&broken), std::runtime_error);
    // The line of an error is positive, which leaves 0 to mean that there is no error, as checked
    // after the good load below.
    EXPECT_GT(parser.errorLine(), 0);

    QBuffer good;
    good.setData("<main><page><name>P</name></page></main>");
    good.open(QIODevice::ReadOnly);
    // This moves the device past "<main><pag". Reading on from there would start with "e><name>"
    // and fail, so the load below succeeds only if it goes back to the start.
    good.read(10); // a device that was read already
    // The same parser is used on purpose: the error of the broken document must not survive a
    // successful load.
    EXPECT_TRUE(parser.load(&good));
    EXPECT_TRUE(parser.errorMessage().isEmpty());
    EXPECT_EQ(parser.errorLine(), 0);
    EXPECT_EQ(dump(parser.parse()), "P[P]");
}

TEST(XmlParser, ReadsTheCatalogueFixtureFile) {
    QFile file(CORE_TEST_DATA "/updater.xml");
    // Fatal, because nothing below makes sense without the file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    XmlParser parser;
    // The result is not checked, since a refused document throws and so fails the test.
    parser.load(&file);
    const ConfigurationData data = parser.parse();
    EXPECT_EQ(dump(data), "P[Servers] G[Gateways] E[MailGate,2.1](index/u1313g.xml|MGW;MGWUI|MGW21)(||) "
                          "E[WebGate,1.0 AES-256](|WGW|WGW10)(||) P[Workstations] G[Desktop] "
                          "E[Endpoint,11](1|EP;EPUI|EP11)(2|EPL|)(||) F(1|FDG1) F(index/u0607g.xml|FDG2)");
}

} // namespace
