#pragma once

#include "configuration/configurationdata.h"

#include <QString>

/// Parses the catalogue file at path with XmlParser. A file that cannot be opened for reading gives an
/// empty catalogue; the parser's exceptions propagate.
ConfigurationData readConfigurationFile(const QString& path);
