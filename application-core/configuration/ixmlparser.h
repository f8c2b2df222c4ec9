#pragma once

#include "configuration/configurationdata.h"

#include <QObject>

class QIODevice;

/// Reads the component catalogue into a ConfigurationData record.
class IXmlParser : public QObject {
    Q_OBJECT
public:
    /// Reads the whole device (from position 0) as an XML document. Returns true; throws
    /// std::runtime_error "Cannot load configuration file" when it is not well-formed XML.
    virtual bool load(QIODevice* device) = 0;
    /// The catalogue of the document that load() read. Throws ArgumentException "Initialization XML file
    /// error" when the root element is not "main".
    virtual ConfigurationData parse() = 0;

protected:
    IXmlParser() = default;
};
