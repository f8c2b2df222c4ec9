#include "application/guiapplication.h"

#include "application/pendingexception.h"

#include "anytag.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"

#include <QDialog>
#include <QString>

#include <stdexcept>

GuiApplication::GuiApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

void GuiApplication::setContainer(QPlimbContainer* container) {
    m_container = container;
}

void GuiApplication::setMainLoopRunning(bool running) {
    m_mainLoopRunning = running;
}

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleEventException(std::current_exception());
        return false;
    }
}

void GuiApplication::handleEventException(std::exception_ptr exception) {
    if (m_mainLoopRunning) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& standard) {
            try {
                appendToReport(standard.what());
                return;
            } catch (...) {
                exception = std::current_exception(); // the report failed: that failure ends the loop
            }
        } catch (...) {
        }
        keepPendingException(exception);
        QCoreApplication::exit(0);
        return;
    }
    // Before the main loop QCoreApplication::exit must not be used: it would also end every later
    // nested loop, the fatal error box's among them, until a main loop runs. Hiding a dialog ends its
    // exec alone, without the finished() or rejected() signals of a user's answer.
    keepPendingException(exception);
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->hide();
}

void GuiApplication::appendToReport(const char* text) {
    if (!m_container)
        throw std::runtime_error("No container for the report of an exception");
    QPlimbPointer<IReportsManager> reportsManager(m_container, anyTag());
    if (reportsManager.isNull())
        throw std::runtime_error("No reports manager for the report of an exception");
    reportsManager->appendReportFile(QString::fromUtf8(text));
    reportsManager.release();
}
