#pragma once

#include <QApplication>
#include <QPointer>

#include <exception>

class QPlimbContainer;

/// The windowed edition's Qt application. Its notify() keeps every exception of an event handler or slot
/// inside the event dispatch (where Qt 5 does not allow one to pass) and gives it the outcome it would
/// have had if it had left QApplication::exec:
/// - while the main loop runs, a standard exception's what() text is appended to the report
///   (IReportsManager::appendReportFile) and the program goes on;
/// - while the main loop runs, any other exception (or a failure of that report) is kept
///   (pendingexception.h) and every event loop is ended, so the main loop returns 0 and the caller
///   rethrows it into its top-level handler;
/// - before the main loop (start-up: the agreement dialogs run in the main presenter's construction),
///   the exception is kept and the active modal dialog is hidden, which ends its exec; the code that ran
///   the dialog rethrows it (View::executeDialog), or the start-up steps do.
class GuiApplication : public QApplication {
public:
    GuiApplication(int& argc, char** argv);

    /// The container of the run, whose reports manager receives the main loop's exception texts.
    void setContainer(QPlimbContainer* container);
    /// Marks the main loop as running (true around QApplication::exec) or not.
    void setMainLoopRunning(bool running);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void handleEventException(std::exception_ptr exception);
    void appendToReport(const char* text);

    QPointer<QPlimbContainer> m_container;
    bool m_mainLoopRunning = false;
};
