/*
 * Drives the XML storage through its IStorage interface, against real files in a throwaway folder
 * and, in the last test, against a memory stream. A typical test opens a document, changes its
 * node tree in memory, flushes, and then looks at the file on disk or opens it again. Nodes opened
 * from one root belong to one document, so a flush through one of them also writes what was
 * changed through the others. The helpers turn names and numbers into plain C++ values and record
 * a test failure when a call returns an error code.
 */
#include "xml_storage.h"

#include "xml_document.h"

#include "rtl/memory_io.h"
#include "rtl/objptr.h"
#include "rtl/variant.h"
#include "services/xml_storage_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tl_service::xml;
using oru::objptr_t;
namespace vt = oru::types::vt;

// One instance owns one folder. The tests declare it before their storages, so it is destroyed
// after them and the folder outlives every open document.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp needs the six X at the end and overwrites them in place, so the pattern has to
        // be a writable string and not a literal.
        std::string pattern = ::testing::TempDir() + "tl_xml_XXXXXX";
        path = mkdtemp(pattern.data());
    }
    // The single quotes keep a path with blanks in it one shell word.
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    // Widens each byte to one UTF-16 unit, which is a right conversion only for ASCII paths. An
    // empty name gives the folder's own path with a slash after it, and OpenFailures uses that to
    // open a folder as a document.
    oru::wstring_t File(const std::string& name) const {
        const std::string full = path + "/" + name;
        return oru::wstring_t(std::u16string(full.begin(), full.end()).c_str());
    }
    // A file that cannot be opened reads as an empty string, so comparing the result with a
    // non-empty text also notices a lost file.
    std::string Read(const std::string& name) const {
        std::ifstream in(path + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Replaces what the file held. The unnamed stream is closed at the end of the statement, so
    // the text can be read by the next one.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path + "/" + name) << text;
    }
    // Names that begin with a dot are not counted; that drops "." and ".." and hidden files too.
    std::size_t Entries() const {
        std::size_t n = 0;
        DIR* dir = opendir(path.c_str());
        while (dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
        return n;
    }
    std::string path;
};

// Returns a null pointer when the open fails; a test that cares about the reason passes rc. With
// flags 0 a path without a file opens as a new, empty document, while the read-only flag makes a
// missing file an error.
objptr_t<oru::IStorage> Open(const oru::wstring_t& path, std::uint32_t flags = 0,
                             oru::ResultCode* rc = nullptr) {
    objptr_t<oru::IStorage> storage;
    const oru::ResultCode result = OpenXmlFile(path, flags, storage.put());
    if (rc)
        *rc = result;
    return storage;
}

std::string Name(oru::IStorage& node) {
    char buffer[64];
    // In: the buffer's capacity. Out: the length of the name without a terminator, 3 for "osm",
    // which is why the string is built from the size.
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(node.GetName(buffer, &size), 0);
    return std::string(buffer, size);
}

std::uint32_t Number(oru::IStorage& node, const char* name) {
    oru::types::variant_t value;
    // The type set here asks the storage to convert: "0x10" comes back as 16 and "17" as 17. A
    // variant left empty would receive the text itself.
    value.reset(vt::uint32);
    EXPECT_EQ(node.GetValue(name, value, nullptr), 0) << name;
    return value.as_uint32();
}

// A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
// returns void.
void SetNumber(oru::IStorage& node, const char* name, std::uint32_t number) {
    oru::types::variant_t value;
    value.set_uint32(number);
    ASSERT_EQ(node.SetValue(name, value, nullptr), 0);
}

TEST(XmlStorage, NodesAndValuesByNameAndIndex) {
    TempFolder folder;
    // Two nodes share a name with another between them, so access by name and access by index give
    // different answers.
    folder.Write("m.xml", "<osm><component module=\"a\" clsid=\"0x10\"><interface iid=\"1\"/></component>"
                          "<other/><component module=\"b\" clsid=\"17\"/></osm>");
    auto root = Open(folder.File("m.xml"), oru::xml_storage_read_only);
    ASSERT_TRUE(root);
    EXPECT_EQ(Name(*root), "osm");
    std::uint32_t count = 0;
    ASSERT_EQ(root->CountNodes(&count), 0);
    ASSERT_EQ(count, 3u);
    objptr_t<oru::IStorage> node;
    // The index counts nodes of every name: 0 is module a, 1 is "other" and 2 is module b, whose
    // clsid is 17.
    ASSERT_EQ(root->OpenNodeByIndex(2, node.put()), 0);
    EXPECT_EQ(Number(*node, "clsid"), 17u);
    // The count is 3, so 3 is the first index past the end.
    EXPECT_EQ(root->OpenNodeByIndex(3, node.put()), oru::codes::not_found);
    ASSERT_EQ(root->OpenNode("component", node.put()), 0); // the first of that name
    EXPECT_EQ(Number(*node, "clsid"), 16u);
    ASSERT_EQ(node->CountValues(&count), 0);
    EXPECT_EQ(count, 2u);

    // The name protocol: the size first, then the text.
    std::uint32_t size = 0;
    // A null buffer only asks for the size. Value 1 is "clsid": five letters and the terminator
    // make 6.
    ASSERT_EQ(node->GetValueName(1, nullptr, &size), 0);
    EXPECT_EQ(size, 6u);
    char small[3];
    size = sizeof small;
    EXPECT_EQ(node->GetValueName(1, small, &size), oru::codes::buffer_too_small);
    // The failed call reports the needed size again, so a caller can allocate that much and retry.
    EXPECT_EQ(size, 6u);

    oru::types::variant_t value; // empty: read as text
    ASSERT_EQ(node->GetValueByIndex(0, value, nullptr), 0);
    EXPECT_TRUE(value.as_wstring() == oru::wstring_t(u"a"));
    EXPECT_EQ(node->GetValue("missing", value, nullptr), oru::codes::not_found);
}

TEST(XmlStorage, ChangesPersistThroughFlush) {
    TempFolder folder;
    {
        // The inner block releases every handle before the file is opened again, so the checks
        // below can only see what the flush wrote.
        auto root = Open(folder.File("p.xml"));
        ASSERT_TRUE(root);
        EXPECT_EQ(folder.Entries(), 0u); // nothing is written before a flush
        objptr_t<oru::IStorage> client;
        // An XML name cannot begin with a digit, so this name has to be escaped in the file and
        // still be found under its plain form after reopening.
        ASSERT_EQ(root->CreateNode("0xfbec4be4", client.put()), 0);
        objptr_t<oru::IStorage> record;
        ASSERT_EQ(client->CreateNode("BLGlobals", record.put()), 0);
        SetNumber(*record, "count", 3);
        SetNumber(*record, "count", 4); // replaces
        SetNumber(*record, "gone", 1);
        ASSERT_EQ(record->RemoveNode("gone"), 0); // removes a value as well
        oru::types::variant_t bytes;
        oru::types::byte_vector data;
        data.push_back(0xde);
        data.push_back(0xad);
        bytes.set_byte_vector(std::move(data));
        // Blanks are not allowed in XML names either; here the escaping is needed for a value's
        // name.
        ASSERT_EQ(record->SetValue("key with blanks", bytes, nullptr), 0);
        ASSERT_EQ(record->Flush(), 0); // any node writes the whole document
    }
    auto root = Open(folder.File("p.xml"));
    ASSERT_TRUE(root);
    EXPECT_EQ(Name(*root), "root");
    objptr_t<oru::IStorage> client, record;
    ASSERT_EQ(root->OpenNode("0xfbec4be4", client.put()), 0);
    ASSERT_EQ(client->OpenNode("BLGlobals", record.put()), 0);
    EXPECT_EQ(Number(*record, "count"), 4u);
    oru::types::variant_t bytes;
    // Without the type the value would come back as text. With it the two bytes 0xde and 0xad are
    // restored.
    bytes.reset(vt::byte_vector);
    ASSERT_EQ(record->GetValue("key with blanks", bytes, nullptr), 0);
    EXPECT_EQ(bytes.as_byte_vector().size(), 2u);
    std::uint32_t values = 0;
    ASSERT_EQ(record->CountValues(&values), 0);
    // "count" was set twice but is one value, and "gone" was removed, which leaves "count" and
    // "key with blanks".
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(record->RemoveNode("nothing"), oru::codes::not_found);
}

TEST(XmlStorage, FlushReplacesTheFileWhole) {
    TempFolder folder;
    folder.Write("s.xml", "<root old=\"1\"/>");
    // The word struct is needed because stat is also the name of a function.
    struct stat before {};
    ASSERT_EQ(stat((folder.path + "/s.xml").c_str(), &before), 0);
    auto root = Open(folder.File("s.xml"));
    ASSERT_TRUE(root);
    SetNumber(*root, "new", 2);
    ASSERT_EQ(root->Flush(), 0);
    struct stat after {};
    ASSERT_EQ(stat((folder.path + "/s.xml").c_str(), &after), 0);
    // A new file took the old one's name: the old content was never overwritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(folder.Entries(), 1u); // no temporary file left behind
    EXPECT_NE(folder.Read("s.xml").find("new=\"2\""), std::string::npos);

    // A flush that cannot write leaves the old file as it was.
    const std::string text = folder.Read("s.xml");
    SetNumber(*root, "newer", 3);
    // Moving the folder away takes the document's path from under it. Unlike permission bits, this
    // stops the write even when the tests run as root.
    ASSERT_EQ(rename(folder.path.c_str(), (folder.path + ".moved").c_str()), 0);
    EXPECT_TRUE(oru::Failed(root->Flush()));
    // The folder must be back before the file is read, and before the destructor removes it by its
    // old name.
    ASSERT_EQ(rename((folder.path + ".moved").c_str(), folder.path.c_str()), 0);
    EXPECT_EQ(folder.Read("s.xml"), text);
}

// A flush writes the document only when something changed since it was read or last written: a file
// that holds the document already is left alone (the same inode), so a reader that changes nothing
// writes nothing.
TEST(XmlStorage, FlushWritesOnlyWhatChanged) {
    TempFolder folder;
    const std::string file = folder.path + "/c.xml";
    // Gives 0 while there is no file. A write puts a new file under the name, so a different
    // number means that the flush wrote and an equal one that it did not.
    const auto inode = [&]() -> ino_t {
        struct stat st {};
        return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    auto root = Open(folder.File("c.xml"));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Flush(), 0);
    EXPECT_EQ(folder.Entries(), 0u); // nothing was set: no file is made

    // One change and whether the flush after it must write. The name in what is printed when a
    // step fails.
    struct Step {
        const char* what;
        std::function<void(oru::IStorage&)> change;
        bool writes;
    };
    // Declared outside the table because the step that makes a node captures it by reference and
    // runs later, in the loop.
    objptr_t<oru::IStorage> child;
    // The order matters, since each step starts from what the earlier ones left: "a" becomes 1, is
    // set to 1 again without effect, then becomes 2, and "n" has to be made before it can be
    // removed.
    const Step steps[] = {
        {"a value set", [](oru::IStorage& r) { SetNumber(r, "a", 1); }, true},
        {"nothing", [](oru::IStorage&) {}, false},
        {"the same value again", [](oru::IStorage& r) { SetNumber(r, "a", 1); }, false},
        {"another value", [](oru::IStorage& r) { SetNumber(r, "a", 2); }, true},
        {"an empty value for a missing name",
         [](oru::IStorage& r) {
             // Setting an empty variant under a name that has no value succeeds and changes
             // nothing, so the document does not count as changed.
             oru::types::variant_t empty;
             ASSERT_EQ(r.SetValue("missing", empty, nullptr), 0);
         },
         false},
        {"a missing name removed",
         [](oru::IStorage& r) { EXPECT_EQ(r.RemoveNode("missing"), oru::codes::not_found); }, false},
        {"a node made", [&](oru::IStorage& r) { ASSERT_EQ(r.CreateNode("n", child.put()), 0); }, true},
        {"a node removed", [](oru::IStorage& r) { ASSERT_EQ(r.RemoveNode("n"), 0); }, true},
        {"a value removed", [](oru::IStorage& r) { ASSERT_EQ(r.RemoveNode("a"), 0); }, true},
    };
    for (const Step& step : steps) {
        // Taken before the change. For the first step it is 0, and the flush then makes the file.
        const ino_t before = inode();
        step.change(*root);
        ASSERT_EQ(root->Flush(), 0) << step.what;
        EXPECT_EQ(inode() != before, step.writes) << step.what;
    }

    // A document read from its file and not changed is not written back.
    SetNumber(*root, "kept", 3);
    ASSERT_EQ(root->Flush(), 0);
    const ino_t written = inode();
    // A second document on the same file, with its own record of changes, while the first is still
    // open.
    auto reopened = Open(folder.File("c.xml"));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Number(*reopened, "kept"), 3u);
    ASSERT_EQ(reopened->Flush(), 0);
    EXPECT_EQ(inode(), written);
}

TEST(XmlStorage, OpenFailures) {
    TempFolder folder;
    folder.Write("bad.xml", "<root><unclosed></root>");
    folder.Write("empty.xml", "");
    struct Case {
        std::string name;
        std::uint32_t flags;
        oru::ResultCode expected;
    };
    // The flags decide as much as the content does: the empty file is a syntax error when opened
    // read-only, but opens as a new document with flags 0, as the last check shows.
    const Case cases[] = {
        {"missing.xml", oru::xml_storage_read_only, oru::codes::file_not_found},
        {"bad.xml", 0, oru::codes::syntax_error},
        {"empty.xml", oru::xml_storage_read_only, oru::codes::syntax_error},
        {"", 0, oru::codes::access_denied}, // the folder itself
    };
    for (const Case& c : cases) {
        // Starts as success, so a code that was never filled in fails the comparison below.
        oru::ResultCode rc = 0;
        EXPECT_FALSE(Open(folder.File(c.name), c.flags, &rc)) << c.name;
        EXPECT_EQ(rc, c.expected) << c.name;
    }
    EXPECT_EQ(folder.Read("bad.xml"), "<root><unclosed></root>"); // nothing lost
    EXPECT_TRUE(Open(folder.File("empty.xml")));                  // an empty file starts an empty document
}

// Names and nesting that would not read back are refused when they are set, so a flushed file always
// opens again with everything in it.
TEST(XmlStorage, WhatWouldNotReadBackIsRefusedWhenSet) {
    TempFolder folder;
    auto root = Open(folder.File("names.xml"));
    ASSERT_TRUE(root);
    oru::types::variant_t one;
    one.set_uint32(1);
    // The limit applies to the escaped text, not to the raw name. 819 characters escape to 819 * 5
    // = 4095 and are accepted; 820 escape to 4100 and are refused.
    const std::string escaped_limit(819, '\x01'), escaped_over(820, '\x01'); // five characters each
    objptr_t<oru::IStorage> node;
    EXPECT_EQ(root->CreateNode(escaped_over.c_str(), node.put()), oru::codes::invalid_argument);
    EXPECT_EQ(root->SetValue(escaped_over.c_str(), one, nullptr), oru::codes::invalid_argument);
    // XML reserves this attribute name for namespace declarations, so it cannot serve as the name
    // of an ordinary value.
    EXPECT_EQ(root->SetValue("xmlns", one, nullptr), oru::codes::invalid_argument);
    ASSERT_EQ(root->CreateNode(escaped_limit.c_str(), node.put()), 0);
    ASSERT_EQ(node->SetValue(escaped_limit.c_str(), one, nullptr), 0);

    // Nodes nest down to the reader's limit and no deeper.
    objptr_t<oru::IStorage> level = node;
    // The root is level 1 and node level 2, so the loop adds levels 3 to max_depth. With a limit
    // of 5 it would run for depth 2, 3 and 4 and end on level 5.
    for (std::uint32_t depth = 2; depth < tl_service::xml::max_depth; ++depth) {
        objptr_t<oru::IStorage> next;
        ASSERT_EQ(level->CreateNode("d", next.put()), 0) << depth;
        level = next;
    }
    objptr_t<oru::IStorage> too_deep;
    // This node would be level max_depth + 1.
    EXPECT_EQ(level->CreateNode("d", too_deep.put()), oru::codes::invalid_argument);
    ASSERT_EQ(root->Flush(), 0);

    auto reopened = Open(folder.File("names.xml"));
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->OpenNode(escaped_limit.c_str(), node.put()), 0);
    EXPECT_EQ(Number(*node, escaped_limit.c_str()), 1u);
    std::uint32_t count = 0;
    ASSERT_EQ(reopened->CountNodes(&count), 0);
    // Only the node with the longest allowed name is there; the refused one left nothing behind in
    // the tree.
    EXPECT_EQ(count, 1u);
}

// A crafted file is refused whole with the open failure, and left as it was.
TEST(XmlStorage, CraftedFilesAreRefused) {
    TempFolder folder;
    std::string deep;
    // The tags are balanced, so the text is well-formed XML and the nesting depth alone is the
    // reason to refuse it.
    for (int i = 0; i < 5000; ++i)
        deep += "<c>";
    for (int i = 0; i < 5000; ++i)
        deep += "</c>";
    folder.Write("config.osm", deep);
    // To XML these are two different attributes, but _x61_ is the escaped form of "a", so after
    // unescaping both values would have the same name.
    folder.Write("alike.xml", "<r a=\"1\" _x61_=\"2\"/>");
    for (const char* name : {"config.osm", "alike.xml"}) {
        const std::string text = folder.Read(name);
        oru::ResultCode rc = 0;
        // Opened with flags 0, as a document that may be written, so the comparison with the old
        // text below has something to prove.
        EXPECT_FALSE(Open(folder.File(name), 0, &rc)) << name;
        EXPECT_EQ(rc, oru::codes::syntax_error) << name;
        EXPECT_EQ(folder.Read(name), text) << name;
    }
}

// A document the storage wrote opens again with the same nodes and values, and flushing it again writes
// the same bytes.
TEST(XmlStorage, EveryDocumentItWritesReadsBackUnchanged) {
    TempFolder folder;
    {
        auto root = Open(folder.File("doc.xml"));
        ASSERT_TRUE(root);
        objptr_t<oru::IStorage> node, child;
        // Each name is a case for the escaping: a plain one, a leading digit, a blank and a colon,
        // a name that looks like an escape and must not come back as "A", a letter outside ASCII,
        // and one name used by two siblings.
        for (const char* name : {"component", "0x1f", "a b:c", "_x41_", "\xC3\xA4", "same", "same"}) {
            ASSERT_EQ(root->CreateNode(name, node.put()), 0) << name;
            // The node's name is used for a value as well, so attribute names go through the same
            // cases as element names.
            SetNumber(*node, name, 7);
            ASSERT_EQ(node->CreateNode("child", child.put()), 0);
            oru::types::variant_t text;
            // An XML reader turns a raw tab or line break in an attribute into a blank, so these
            // must be written as character references. The quote, "<" and "&" need escaping too,
            // and the last character takes two UTF-16 units.
            text.set_wstring(oru::wstring_t(u"tab\tline\nquote\"<&>\u00e4\U0001F511"));
            ASSERT_EQ(child->SetValue("text", text, nullptr), 0);
        }
        ASSERT_EQ(root->Flush(), 0);
    }
    const std::string written = folder.Read("doc.xml");
    auto root = Open(folder.File("doc.xml"));
    ASSERT_TRUE(root);
    objptr_t<oru::IStorage> node, child;
    ASSERT_EQ(root->OpenNode("a b:c", node.put()), 0);
    EXPECT_EQ(Number(*node, "a b:c"), 7u);
    ASSERT_EQ(node->OpenNode("child", child.put()), 0);
    // Left empty, so the value is read as UTF-16 text.
    oru::types::variant_t text;
    ASSERT_EQ(child->GetValue("text", text, nullptr), 0);
    EXPECT_TRUE(text.as_wstring() == oru::wstring_t(u"tab\tline\nquote\"<&>\u00e4\U0001F511"));
    ASSERT_EQ(root->Flush(), 0);
    EXPECT_EQ(folder.Read("doc.xml"), written);
}

TEST(XmlStorage, ReadOnlyDocumentsRefuseFlush) {
    TempFolder folder;
    folder.Write("r.xml", "<root a=\"1\"/>");
    auto root = Open(folder.File("r.xml"), oru::xml_storage_read_only);
    // A read-only document can still be changed in memory; only the flush is refused, and the file
    // keeps its old value.
    SetNumber(*root, "a", 2);
    EXPECT_EQ(root->Flush(), oru::codes::access_denied);
    EXPECT_EQ(folder.Read("r.xml"), "<root a=\"1\"/>");
}

TEST(XmlStorage, RemovedNodesStayUsable) {
    TempFolder folder;
    auto root = Open(folder.File("n.xml"));
    objptr_t<oru::IStorage> child;
    ASSERT_EQ(root->CreateNode("child", child.put()), 0);
    ASSERT_EQ(root->RemoveNode("child"), 0);
    // The parent no longer lists the node, but the pointer held here keeps it alive, and values
    // can still be set and read on it.
    SetNumber(*child, "still", 1);
    EXPECT_EQ(Number(*child, "still"), 1u);
    // Starts at 1 so that the 0 expected below has to come from the call.
    std::uint32_t count = 1;
    ASSERT_EQ(root->CountNodes(&count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(root->CreateNode("", child.put()), oru::codes::invalid_argument);
}

TEST(XmlStorage, StreamDocuments) {
    objptr_t<oru::IIO> stream;
    ASSERT_EQ(oru::CreateMemoryIO(nullptr, stream.put()), 0);
    const std::string text = "<rules><rule id=\"5\"/></rules>";
    std::uint32_t written = 0;
    // The test does not rewind the stream, neither after this write nor after the flush, and
    // relies on the open to find the document's start.
    ASSERT_EQ(stream->Write(text.data(), static_cast<std::uint32_t>(text.size()), &written), 0);
    objptr_t<oru::IStorage> root;
    ASSERT_EQ(OpenXmlStream(stream.get(), 0, root.put()), 0);
    objptr_t<oru::IStorage> rule;
    ASSERT_EQ(root->OpenNode("rule", rule.put()), 0);
    EXPECT_EQ(Number(*rule, "id"), 5u);
    SetNumber(*rule, "id", 6);
    // The change was made through rule; flushing the root writes it back into the same stream.
    ASSERT_EQ(root->Flush(), 0);

    objptr_t<oru::IStorage> again;
    ASSERT_EQ(OpenXmlStream(stream.get(), oru::xml_storage_read_only, again.put()), 0);
    // From here rule points into the second document, so the 6 was read from the stream and not
    // from the first document's memory.
    ASSERT_EQ(again->OpenNode("rule", rule.put()), 0);
    EXPECT_EQ(Number(*rule, "id"), 6u);
    EXPECT_EQ(again->Flush(), oru::codes::access_denied);
}

} // namespace
