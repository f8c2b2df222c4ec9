#include "configuration/xmlparser.h"

#include "common/argumentexception.h"

#include <QDomElement>
#include <QDomNode>
#include <QIODevice>
#include <QXmlStreamReader>
#include <stdexcept>

namespace {

// A node that is not an element has an empty tag name, so it never matches.
QString tagOf(const QDomNode& node) {
    return node.toElement().tagName();
}

// Reads the whole text with the streaming reader, which keeps no tree, before the DOM is built: text
// that it does not take as well-formed XML (a NUL character included, which the DOM would pass on into
// names), or that nests deeper than the limit, never reaches the DOM, whose parser and tree recurse
// once per level. False with the reader's message and position.
bool isReadableXml(const QByteArray& text, QString& message, int& line, int& column) {
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > XmlParser::maxDepth) {
            reader.raiseError(
                QStringLiteral("The document nests deeper than %1 elements").arg(XmlParser::maxDepth));
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (!reader.hasError())
        return true;
    message = reader.errorString();
    line = static_cast<int>(reader.lineNumber());
    column = static_cast<int>(reader.columnNumber());
    return false;
}

// The name of a page or group: the text of its first child element when that is "name".
QString leadingName(const QDomNode& node) {
    const QDomElement first = node.firstChildElement();
    return tagOf(first) == QLatin1String("name") ? first.text() : QString();
}

} // namespace

XmlParser::XmlParser() = default;

bool XmlParser::load(QIODevice* device) {
    if (!device)
        throw ArgumentException("device");
    m_errorMessage.clear();
    m_errorLine = 0;
    m_errorColumn = 0;
    device->seek(0);
    const QByteArray text = device->readAll();
    if (!isReadableXml(text, m_errorMessage, m_errorLine, m_errorColumn) ||
        !m_document.setContent(text, true, &m_errorMessage, &m_errorLine, &m_errorColumn))
        throw std::runtime_error("Cannot load configuration file");
    return true;
}

ConfigurationData XmlParser::parse() {
    const QDomElement root = m_document.documentElement();
    if (root.tagName() != QLatin1String("main"))
        throw ArgumentException("Initialization XML file error");
    ConfigurationData data;
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = tagOf(child);
        if (tag == QLatin1String("page")) {
            PageRecord page;
            page.name = leadingName(child);
            page.groups = parseGroup(child);
            data.pages.append(page);
        } else if (tag == QLatin1String("fidgeties")) {
            for (QDomNode item = child.firstChild(); !item.isNull(); item = item.nextSibling()) {
                if (tagOf(item) == QLatin1String("updates"))
                    data.fidgeties.append(parseFidgetyItem(item));
            }
        }
    }
    return data;
}

QList<GroupRecord> XmlParser::parseGroup(const QDomNode& page) {
    if (page.isNull())
        throw ArgumentException("Initialization parseGroup error");
    QList<GroupRecord> groups;
    for (QDomNode child = page.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (tagOf(child) != QLatin1String("group"))
            continue;
        GroupRecord group;
        group.name = leadingName(child);
        group.elements = parseElements(child);
        groups.append(group);
    }
    return groups;
}

QList<ElementRecord> XmlParser::parseElements(const QDomNode& group) {
    if (group.isNull())
        throw ArgumentException("Initialization parseElements error");
    QList<ElementRecord> elements;
    for (QDomNode child = group.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (tagOf(child) == QLatin1String("element"))
            elements.append(parseOneElement(child));
    }
    return elements;
}

ElementRecord XmlParser::parseOneElement(const QDomNode& element) {
    if (element.isNull())
        throw ArgumentException("Initialization parseOneElement error");
    ElementRecord record;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = tagOf(child);
        if (tag == QLatin1String("name"))
            record.name = child.toElement().text();
        else if (tag == QLatin1String("version"))
            record.version = child.toElement().text();
        else if (tag == QLatin1String("updates"))
            record.updates.append(parseUpdatesItem(child));
    }
    // The element's own tree, component and App leaves form one last item.
    record.updates.append(parseUpdatesItem(element));
    return record;
}

UpdatesItem XmlParser::parseUpdatesItem(const QDomNode& node) {
    if (node.isNull())
        throw ArgumentException("Initialization parseUpdatesItem error");
    UpdatesItem item;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = tagOf(child);
        if (tag == QLatin1String("component"))
            item.component = child.toElement().text();
        else if (tag == QLatin1String("App"))
            item.App = child.toElement().text();
        else if (tag == QLatin1String("tree"))
            item.tree = child.toElement().text();
    }
    return item;
}

FidgetyItem XmlParser::parseFidgetyItem(const QDomNode& node) {
    if (node.isNull())
        throw ArgumentException("Initialization parseFidgetyItem error");
    FidgetyItem item;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = tagOf(child);
        if (tag == QLatin1String("tree"))
            item.tree = child.toElement().text();
        else if (tag == QLatin1String("component"))
            item.component = child.toElement().text();
    }
    return item;
}
