#pragma once

#include "reports/fileloggerbase.h"

/// The trace file (the journal, tag "TraceLog"): every line is the local time "[hh:mm:ss.zzz]"
/// directly followed by the text and a line end. The file is never trimmed.
class FileLogger : public FileloggerBase {
    Q_OBJECT
public:
    Q_INVOKABLE FileLogger();

    /// Opens (and so creates) the file and writes nothing: the journal is written through
    /// appendJournal() only.
    void append(QString message) override;
    void appendJournal(QString message) override;
};
