// Links in the agreement dialogs' text browsers: a click keeps the browser's text and source, an http or
// https link goes to the desktop's browser (caught here through QDesktopServices' handlers), every other
// link is ignored; and the rule of openWebLink as a table.
#include "dialogtest.h"

#include "view/browserlinks.h"

#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Simulated mouse clicks drive the dialog test: each link's visible word is found in the browser's
// document and clicked in the viewport, and the addresses caught on the way to the desktop are
// compared afterwards. Both dialogs go through one shared check, while the table test calls
// openWebLink without a browser. In both, the CaughtLinks object has to exist before the first
// click or call.
const char linksHtml[] = "<p><a href=\"https://example.com/privacy\">web</a> "
                         "<a href=\"HTTP://example.com/eula\">plain</a> "
                         "<a href=\"file:///etc/passwd\">local</a> "
                         "<a href=\"ftp://example.com/x\">transfer</a> "
                         "<a href=\"mailto:someone@example.com\">mail</a> "
                         "<a href=\"other.html\">relative</a> "
                         "<a href=\"#part\">anchor</a></p>";

// Clicks the middle of the first occurrence of `text` in the browser.
void clickText(QTextBrowser* browser, const QString& text) {
    QTextCursor cursor = browser->document()->find(text);
    // A fatal assertion leaves only this helper, so the caller still goes on to the next link.
    ASSERT_FALSE(cursor.isNull()) << qPrintable(text);
    // Setting the position drops the selection and leaves a bare caret inside the word: for "web",
    // 3 / 2 = 1 puts it after the "w". cursorRect is in viewport coordinates, so its centre can be
    // clicked there unconverted.
    cursor.setPosition(cursor.selectionStart() + text.size() / 2);
    const QPoint point = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void expectOnlyWebLinksOpened(QTextBrowser* browser) {
    browser->setHtml(QString::fromLatin1(linksHtml));
    const QString text = browser->toPlainText();
    CaughtLinks desktop;
    for (const char* link : {"web", "plain", "local", "transfer", "mail", "relative", "anchor"})
        clickText(browser, QString::fromLatin1(link));
    EXPECT_EQ(browser->toPlainText(), text);
    // Following "other.html" inside the browser would have changed the source.
    EXPECT_TRUE(browser->source().isEmpty());
    ASSERT_EQ(desktop.urls().size(), 2);
    EXPECT_EQ(desktop.urls().at(0), QUrl("https://example.com/privacy"));
    // QUrl lower-cases the scheme, hence "http" here for the link written as "HTTP".
    EXPECT_EQ(desktop.urls().at(1), QUrl("http://example.com/eula"));
}

class BrowserLinks : public DialogTest {};

TEST_F(BrowserLinks, TheDialogsBrowsersKeepTheirTextAndOpenOnlyWebLinks) {
    registerProcessor();
    EulaView eula(localization, &container);
    show(&eula);
    expectOnlyWebLinksOpened(eula.findChild<QTextBrowser*>("textBrowserAgreements"));
    OrvView orv(localization, &container);
    show(&orv);
    expectOnlyWebLinksOpened(orv.findChild<QTextBrowser*>("textBrowserOrvAgreement"));
}

TEST(OpenWebLink, OpensOnlyValidHttpAndHttpsAddresses) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.com/", true},  {"https://example.com/a?b=c", true},
        {"HTTPS://EXAMPLE.COM/", true}, {"file:///etc/passwd", false},
        {"ftp://example.com/", false},  {"mailto:a@example.com", false},
        {"javascript:alert(1)", false}, {"other.html", false},
        {"http:nohost", false},         {"", false},
    };
    // The list covers every scheme in the table, so a file or mail link opened by mistake is
    // counted and not launched on the desktop.
    CaughtLinks desktop({"http", "https", "file", "ftp", "mailto", "javascript"});
    int opened = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(openWebLink(QUrl(QString::fromLatin1(c.url))), c.opened) << c.url;
        // A true adds 1, so the three accepted rows must give exactly three caught addresses.
        opened += c.opened;
    }
    EXPECT_EQ(desktop.urls().size(), opened);
}

} // namespace
