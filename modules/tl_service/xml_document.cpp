/*
 * Turns XML text into a tree of Element objects and back. Parse drives a stream reader and keeps a
 * stack of the elements still open; names pass through DecodeName on the way in and EncodeName on
 * the way out, and IsStorableName refuses those that could not make the trip. WriteElement calls
 * itself for each level and so relies on the depth limit that Parse applies. IsValidText is a
 * separate check for attribute text, which Parse does not call.
 */
#include "xml_document.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace tl_service::xml {
namespace {

bool IsNameByte(unsigned char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return true;
    return !first && ((c >= '0' && c <= '9') || c == '.' || c == '-');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// False when a value's name would not read back once written (see IsStorableName), or two of the
// values get the same name once decoded: written again, they would make an element the reader refuses.
bool ReadAttributes(const QXmlStreamAttributes& attributes, Element& element) {
    std::vector<std::string> names;
    for (const QXmlStreamAttribute& attribute : attributes) {
        element.attributes.emplace_back(DecodeName(attribute.qualifiedName().toString()),
                                        attribute.value().toString().toStdString());
        // The names go to a list of their own because sorting element.attributes would lose the
        // document order.
        names.push_back(element.attributes.back().first);
        if (!IsStorableName(names.back(), true))
            return false;
    }
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

void WriteElement(QXmlStreamWriter& writer, const Element& element) {
    writer.writeStartElement(EncodeName(element.name));
    for (const auto& [name, text] : element.attributes)
        writer.writeAttribute(EncodeName(name), QString::fromStdString(text));
    for (const auto& child : element.children)
        WriteElement(writer, *child);
    writer.writeEndElement();
}

} // namespace

Element::~Element() {
    std::vector<std::shared_ptr<Element>> pending = std::move(children);
    while (!pending.empty()) {
        std::shared_ptr<Element> next = std::move(pending.back());
        pending.pop_back();
        // An element that something else still holds, such as an open storage node, keeps its
        // children; dropping `next` then just lowers its count.
        if (next.use_count() == 1) { // the last owner: its children go on the list, not down the stack
            for (auto& child : next->children)
                pending.push_back(std::move(child));
            next->children.clear();
        }
    }
}

QString EncodeName(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, so that the byte 0xE9 splits into 0xE and 9 and gives "_xE9_"; a negative char
        // would index outside `digits`.
        const auto c = static_cast<unsigned char>(name[i]);
        // Without this the name "_x41_" would be written as it stands and read back as "A";
        // escaped, it becomes "_x5F_x41_".
        const bool escape_underscore = c == '_' && i + 1 < name.size() && name[i + 1] == 'x';
        if (IsNameByte(c, encoded.empty()) && !escape_underscore) {
            encoded += static_cast<char>(c);
        } else {
            encoded += "_x";
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
            encoded += '_';
        }
    }
    return QString::fromLatin1(encoded.data(), static_cast<int>(encoded.size()));
}

std::string DecodeName(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    std::string decoded;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '_' && i + 4 < bytes.size() && bytes[i + 1] == 'x' && bytes[i + 4] == '_') {
            const int high = HexValue(bytes[i + 2]);
            const int low = HexValue(bytes[i + 3]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                // Skips the closing '_' as well, so that it cannot start another escape:
                // "_x30_x1f_" reads as "0x1f_".
                i += 4;
                continue;
            }
        }
        decoded += bytes[i];
    }
    return decoded;
}

bool IsStorableName(const std::string& name, bool value) {
    // Encoding never shortens a name, so a raw length over the limit settles it. At 819 bytes,
    // times 5 is 4095 and no encoding is needed; 820 bytes are encoded and counted, so 820 letters
    // pass while 820 bytes of 0xE9 come to 4100 and fail.
    if (name.empty() || name.size() > static_cast<std::size_t>(max_encoded_name_length) ||
        (value && name == "xmlns"))
        return false;
    // Each byte takes at most five characters ("_xHH_"): only long names need the count.
    return name.size() * 5 <= static_cast<std::size_t>(max_encoded_name_length) ||
           EncodeName(name).size() <= max_encoded_name_length;
}

bool IsValidText(const std::string& text) {
    const QString decoded = QString::fromStdString(text);
    // A stray byte 0xFF decodes to U+FFFD, which is written back as three other bytes, so the
    // comparison fails.
    if (decoded.toStdString() != text)
        return false; // not UTF-8: it would not come back as the same bytes
    for (const QChar c : decoded) {
        const char16_t unit = c.unicode();
        if ((unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') || unit == 0xFFFE || unit == 0xFFFF)
            return false;
    }
    return true;
}

oru::ResultCode Parse(const QByteArray& text, std::shared_ptr<Element>& root) {
    QXmlStreamReader reader(text);
    std::vector<Element*> open;
    std::shared_ptr<Element> document;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // With 256 elements open the next would be at depth 257.
            if (open.size() >= max_depth)
                return oru::codes::syntax_error;
            auto element = std::make_shared<Element>();
            element->name = DecodeName(reader.qualifiedName().toString());
            element->depth = static_cast<std::uint32_t>(open.size() + 1);
            if (!IsStorableName(element->name, false) || !ReadAttributes(reader.attributes(), *element))
                return oru::codes::syntax_error;
            // Stays good after the move below, since moving a shared_ptr does not move the
            // element. `document` owns the tree; `open` just points into it.
            Element* raw = element.get();
            if (open.empty())
                document = std::move(element);
            else
                open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        default:
            break;
        }
    }
    // Malformed text may have built part of a tree by now. It is dropped here, and `root` is set
    // only when the whole text was read.
    if (reader.hasError() || !document)
        return oru::codes::syntax_error;
    root = std::move(document);
    return oru::codes::no_error;
}

QByteArray Write(const Element& root) {
    QByteArray text;
    QXmlStreamWriter writer(&text);
    // The added line breaks and indentation come back as character data, which Parse ignores.
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    WriteElement(writer, root);
    writer.writeEndDocument();
    return text;
}

} // namespace tl_service::xml
