#pragma once

#include "configuration/ixmlparser.h"

#include <QDomDocument>
#include <QString>

class QDomNode;

/// The catalogue parser over QDomDocument (namespace processing on). Catalogue format:
///
///     <main>
///       <page><name>P</name>
///         <group><name>G</name>
///           <element><name>E</name><version>V</version>
///             <updates><tree>T</tree><component>C</component><App>A</App></updates> ...
///           </element> ...
///         </group> ...
///       </page> ...
///       <fidgeties><updates><tree>T</tree><component>C</component></updates> ...</fidgeties> ...
///     </main>
///
/// Only element names (compared case-sensitively) and the text of leaf elements matter; attributes,
/// comments and elements of other names are ignored. A page's or group's name is taken only from its first
/// child element, when that is "name". Where a leaf occurs twice the last one counts; a missing leaf is
/// an empty text. Each element also yields one last updates item read from its own "tree", "component"
/// and "App" children (three empty texts when it has none).
class XmlParser : public IXmlParser {
    Q_OBJECT
public:
    Q_INVOKABLE XmlParser();

    /// The deepest nesting of elements a catalogue may have (the format uses six levels).
    static constexpr int maxDepth = 256;

    /// Throws ArgumentException "device" for a null device. The text is first read by a streaming
    /// reader: what it does not take as well-formed XML (a NUL character included) and documents
    /// nested deeper than maxDepth fail like malformed XML, before a DOM is built.
    bool load(QIODevice* device) override;
    ConfigurationData parse() override;

    /// What QDomDocument reported for the last failed load (empty and 0 after a good one).
    QString errorMessage() const { return m_errorMessage; }
    int errorLine() const { return m_errorLine; }
    int errorColumn() const { return m_errorColumn; }

private:
    static QList<GroupRecord> parseGroup(const QDomNode& page);
    static QList<ElementRecord> parseElements(const QDomNode& group);
    static ElementRecord parseOneElement(const QDomNode& element);
    static UpdatesItem parseUpdatesItem(const QDomNode& node);
    static FidgetyItem parseFidgetyItem(const QDomNode& node);

    QDomDocument m_document;
    QString m_errorMessage;
    int m_errorLine = 0;
    int m_errorColumn = 0;
};
