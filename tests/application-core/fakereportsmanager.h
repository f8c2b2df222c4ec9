// The reports manager's interface with every operation doing nothing, for test doubles that only
// override what their test needs.
#pragma once

#include "reports/ireportsmanager.h"

class StubReportsManager : public IReportsManager {
public:
    QString reportFileName() const override { return {}; }
    QString traceFileName() const override { return {}; }
    void setJournalEnabled(bool) override {}
    void setReportFileName(QString) override {}
    void setTraceFileName(QString) override {}
    void clearReportFile() override {}
    void clearJournal() override {}
    void appendReportFile(QString) override {}
    void appendJournal(QString) override {}
};
