#pragma once

#include "configuration/configurationdata.h"

#include <QList>
#include <QObject>
#include <QString>

/// The component catalogue file that the application reads: its own file or, after an update delivered a
/// newer catalogue, that replacement.
class IUpdaterConfigurationFile : public QObject {
    Q_OBJECT
public:
    /// The catalogue of the current file; empty (no pages, no fidgeties) when the file cannot be opened.
    /// Throws the parser's exception for a malformed file: std::runtime_error "Cannot load configuration
    /// file" for text that is not well-formed XML, ArgumentException "Initialization XML file error" for
    /// a wrong root element.
    virtual ConfigurationData read() = 0;
    /// The page list of read() (throws as read() does).
    virtual QList<PageRecord> pages() = 0;
    /// Whether the file at path opens and parses as a catalogue. Never throws.
    virtual bool validate(QString path) = 0;
    /// Makes read() use the file at path.
    virtual void setReplacementPath(QString path) = 0;
    /// Makes read() use its own file again; true when a replacement was set.
    virtual bool clearReplacementPath() = 0;

protected:
    IUpdaterConfigurationFile() = default;
};
