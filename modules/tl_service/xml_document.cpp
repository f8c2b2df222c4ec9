#include "xml_document.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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

void ReadAttributes(const QXmlStreamAttributes& attributes, Element& element) {
    for (const QXmlStreamAttribute& attribute : attributes)
        element.attributes.emplace_back(DecodeName(attribute.qualifiedName().toString()),
                                        attribute.value().toString().toStdString());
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

QString EncodeName(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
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
                i += 4;
                continue;
            }
        }
        decoded += bytes[i];
    }
    return decoded;
}

bool IsValidText(const std::string& text) {
    const QString decoded = QString::fromStdString(text);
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
            auto element = std::make_shared<Element>();
            element->name = DecodeName(reader.qualifiedName().toString());
            ReadAttributes(reader.attributes(), *element);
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
    if (reader.hasError() || !document)
        return oru::codes::syntax_error;
    root = std::move(document);
    return oru::codes::no_error;
}

QByteArray Write(const Element& root) {
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    WriteElement(writer, root);
    writer.writeEndDocument();
    return text;
}

} // namespace tl_service::xml
