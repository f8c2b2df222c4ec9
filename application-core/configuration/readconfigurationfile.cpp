/*
 * Opens a catalogue file and turns it into a record with a parser local to the call.
 */
#include "configuration/readconfigurationfile.h"

#include "configuration/xmlparser.h"

#include <QFile>

ConfigurationData readConfigurationFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ConfigurationData();
    XmlParser parser;
    // load() has to come first, because parse() walks the document that it leaves behind.
    parser.load(&file);
    return parser.parse();
}
