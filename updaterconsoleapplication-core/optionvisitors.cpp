/*
 * Gives the option visitors their constructors, which only store a pointer, and one shared visit
 * with an empty body that the six derived classes inherit, so attaching one to an option changes
 * nothing.
 */
#include "optionvisitors.h"

void OptionVisitor::visit(const CommandLineOption&) {}

PerformUpdateVisitor::PerformUpdateVisitor(QPlimbContainer* container)
    : m_container(container) {}

ConfigurationFileNameVisitor::ConfigurationFileNameVisitor(QPlimbContainer* container)
    : m_container(container) {}

TraceFileVisitor::TraceFileVisitor(IUpdaterConfigurationModel* model)
    : m_model(model) {}

DumpVisitor::DumpVisitor(IUpdaterConfigurationModel* model)
    : m_model(model) {}

SilentVisitor::SilentVisitor(QPlimbContainer* container)
    : m_container(container) {}

ReportFileVisitor::ReportFileVisitor(IUpdaterConfigurationModel* model)
    : m_model(model) {}
