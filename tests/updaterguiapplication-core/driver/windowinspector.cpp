// A watcher preloaded into the installed launcher (LD_PRELOAD) by the real-window test. It never touches
// the program's windows (the test's input comes through the X server, by xdotool); every 50 ms it
// prints on standard output, one line each, what changed since it last looked, and the test waits for
// these lines:
//   shown: <class> | hidden: <class>         a top-level window appeared or went
//   at <class>/<button>: <x> <y>             the centre of each button of a window that appeared, in the
//                                            window's own coordinates (where the test clicks)
//   focus: <object name>                     the widget that has the keyboard focus
//   enabled: <class>/<button>: <true|false>  the OK button of EulaView and OrvView
//   product: <name>: <fits | what is wrong>  each product box on the page shown, judged by productBoxFault()
//   result: <text> / result colour: <green|red>
//   report end on screen: <yes|no>           whether the report window shows its last line
#include "../blockonscreen.h"
#include "../productboxfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString classOf(const QObject* object) {
    return QString::fromLatin1(object->metaObject()->className());
}

class WindowInspector : public QObject {
public:
    explicit WindowInspector(QObject* parent)
        : QObject(parent) {
        connect(&m_timer, &QTimer::timeout, this, &WindowInspector::look);
        m_timer.start(50);
    }

private:
    void look() {
        QSet<QString> shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A window counts once the display shows it: its layout and size are then the final ones.
            if (!window->isVisible() || window->windowHandle() == nullptr ||
                !window->windowHandle()->isExposed())
                continue;
            const QString name = classOf(window);
            shown.insert(name);
            if (!m_shown.contains(name)) {
                say(QStringLiteral("shown: ") + name);
                for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                    if (button->isVisibleTo(window) && !button->objectName().isEmpty()) {
                        const QPoint centre = button->mapTo(window, button->rect().center());
                        say(QStringLiteral("at %1/%2: %3 %4")
                                .arg(name, button->objectName())
                                .arg(centre.x())
                                .arg(centre.y()));
                    }
                }
            }
            lookInto(window, name);
        }
        for (const QString& name : qAsConst(m_shown)) {
            if (!shown.contains(name))
                say(QStringLiteral("hidden: ") + name);
        }
        m_shown = shown;
        if (QWidget* focus = QApplication::focusWidget(); focus != m_focus) {
            m_focus = focus;
            if (focus)
                say(QStringLiteral("focus: ") + focus->objectName());
        }
    }

    void lookInto(QWidget* window, const QString& name) {
        if (name == QLatin1String("EulaView") || name == QLatin1String("OrvView"))
            tell(name + QStringLiteral("/buttonOk"),
                 window->findChild<QWidget*>("buttonOk")->isEnabled() ? QStringLiteral("true")
                                                                      : QStringLiteral("false"),
                 QStringLiteral("enabled: "));
        if (name == QLatin1String("ApplicationsView")) {
            for (QScrollArea* page : window->findChildren<QScrollArea*>()) {
                if (!page->isVisible() || page->objectName() == QLatin1String("SampleArea"))
                    continue;
                for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
                    const QString fault = productBoxFault(box);
                    tell(box->toolTip(), fault.isEmpty() ? QStringLiteral("fits") : fault,
                         QStringLiteral("product: "));
                }
            }
        }
        if (name == QLatin1String("UpdaterView")) {
            auto* line = window->findChild<QWidget*>("CodeSucsesedWidget");
            auto* text = window->findChild<QLabel*>("ReturnCodeDesc");
            if (line->isVisible() && line->isVisibleTo(window)) {
                tell(QStringLiteral("result"), text->text());
                tell(QStringLiteral("result colour"),
                     text->styleSheet().contains(QLatin1String("rgb(27, 147, 87)")) ? QStringLiteral("green")
                                                                                    : QStringLiteral("red"));
            } else {
                m_told.remove(QStringLiteral("result"));
                m_told.remove(QStringLiteral("result colour"));
            }
        }
        if (name == QLatin1String("ReportView")) {
            auto* area = window->findChild<QPlainTextEdit*>("TextArea");
            QTextBlock last = area->document()->lastBlock();
            while (last.isValid() && last.text().isEmpty() && last.previous().isValid())
                last = last.previous();
            const bool onScreen = blockOnScreen(area, last);
            tell(QStringLiteral("report end on screen"),
                 onScreen ? QStringLiteral("yes") : QStringLiteral("no"));
        }
    }

    // Prints "<prefix><what>: <value>" when the value of `what` changed.
    void tell(const QString& what, const QString& value, const QString& prefix = QString()) {
        if (m_told.value(what) == value)
            return;
        m_told.insert(what, value);
        say(prefix + what + QStringLiteral(": ") + value);
    }

    QTimer m_timer;
    QSet<QString> m_shown;
    QPointer<QWidget> m_focus;
    QMap<QString, QString> m_told;
};

void startInspecting() {
    new WindowInspector(qApp);
}

__attribute__((constructor)) void registerInspector() {
    qAddPreRoutine(startInspecting);
}

} // namespace
