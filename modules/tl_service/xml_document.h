// The in-memory tree of an XML storage and its text form.
//
// An element is a storage node: its tag is the node name, its attributes are the node's values
// (their text), its child elements the sub-nodes, all in document order. Character data, comments
// and processing instructions carry nothing for a storage and are not kept.
//
// Names are narrow byte texts of any content; in the document a byte that may not stand in an XML
// name (anything but ASCII letters, digits, '.', '-' and '_', and a digit, '.' or '-' at the start)
// is written as "_xHH_" with two upper-case hexadecimal digits, and so is a '_' that is followed by
// 'x'. Reading reverses that, so names such as "component" and "clsid" appear as they are and
// "0x1f" is written "_x30_x1f".
//
// Decision: the text is read and written with Qt's stream reader and writer (QXmlStreamReader,
// QXmlStreamWriter) rather than the DOM classes of Qt Xml: a storage hands out values by index, so
// attributes must keep their document order, which QDomNamedNodeMap does not keep. The reader
// resolves no external entities and stops internal entity expansion at its limit.
#pragma once

#include "rtl/result_code.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tl_service::xml {

// The deepest nesting of elements a document may have (its root is at depth 1). Storage documents use
// a handful of levels; deeper text is refused while it is read, before it could exhaust the stack of
// the code that writes or walks the tree, and no node is created deeper.
constexpr std::uint32_t max_depth = 256;

// The longest name, in characters of its XML form, that the XML reader accepts.
constexpr int max_encoded_name_length = 4096;

struct Element {
    Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    // Lets go of the sub-tree without recursion, however deep it is.
    ~Element();

    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes; // name, text (UTF-8)
    std::vector<std::shared_ptr<Element>> children;
    std::uint32_t depth = 1; // in the document it was made for
};

// The document element of `text`: 0x80000310 "Syntax error" for text that is not well-formed XML, has
// no element, nests deeper than max_depth, has a name that would not read back once written (a name
// of many non-ASCII characters, each written as escapes), or has two values of one element whose
// names read alike (such as "a" and "_x61_"). So every document that is read can be written again.
oru::ResultCode Parse(const QByteArray& text, std::shared_ptr<Element>& root);

// The document as UTF-8 XML with a declaration, indented.
QByteArray Write(const Element& root);

QString EncodeName(const std::string& name);
std::string DecodeName(const QString& name);

// True when a node name (or, with `value`, a value name) reads back from the document as it is: not
// empty, an XML form within max_encoded_name_length, and for a value not "xmlns" (the reader takes
// that for a namespace declaration).
bool IsStorableName(const std::string& name, bool value);

// True when the UTF-8 text can stand as an attribute value: valid UTF-8 holding only characters that
// XML 1.0 allows.
bool IsValidText(const std::string& text);

} // namespace tl_service::xml
