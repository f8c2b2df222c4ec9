#pragma once

#include "commandline/qtargvisitoriface.h"

#include <QObject>

class IUpdaterConfigurationModel;
class QPlimbContainer;

/// The visitors attached to the options "update", "configuration", "trace", "dump", "silent" and "report".
/// Every option is evaluated after parsing, so their visit does nothing; the container builds them as
/// constructor arguments of the console presenter. Each keeps the pointer it was built with.
class OptionVisitor : public QObject, public QtArgVisitorIface {
    Q_OBJECT
public:
    void visit(const CommandLineOption& option) override;

protected:
    OptionVisitor() = default;
};

class PerformUpdateVisitor : public OptionVisitor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit PerformUpdateVisitor(QPlimbContainer* container);

private:
    // Kept as built; nothing reads it, since the visit does nothing.
    [[maybe_unused]] QPlimbContainer* m_container;
};

class ConfigurationFileNameVisitor : public OptionVisitor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit ConfigurationFileNameVisitor(QPlimbContainer* container);

private:
    // Kept as built; nothing reads it, since the visit does nothing.
    [[maybe_unused]] QPlimbContainer* m_container;
};

class TraceFileVisitor : public OptionVisitor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TraceFileVisitor(IUpdaterConfigurationModel* model);

private:
    // Kept as built; nothing reads it, since the visit does nothing.
    [[maybe_unused]] IUpdaterConfigurationModel* m_model;
};

class DumpVisitor : public OptionVisitor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit DumpVisitor(IUpdaterConfigurationModel* model);

private:
    // Kept as built; nothing reads it, since the visit does nothing.
    [[maybe_unused]] IUpdaterConfigurationModel* m_model;
};

class SilentVisitor : public OptionVisitor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit SilentVisitor(QPlimbContainer* container);

private:
    // Kept as built; nothing reads it, since the visit does nothing.
    [[maybe_unused]] QPlimbContainer* m_container;
};

class ReportFileVisitor : public OptionVisitor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit ReportFileVisitor(IUpdaterConfigurationModel* model);

private:
    // Kept as built; nothing reads it, since the visit does nothing.
    [[maybe_unused]] IUpdaterConfigurationModel* m_model;
};
