/*
 * Hands links clicked in a text browser over to the desktop, letting through only web addresses
 * that name a host.
 */
#include "view/browserlinks.h"

#include <QDesktopServices>
#include <QObject>
#include <QTextBrowser>
#include <QUrl>

void keepBrowserOnItsText(QTextBrowser* browser) {
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    // The browser is the context object too, so the connection ends with it.
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [](const QUrl& url) { openWebLink(url); });
}

bool openWebLink(const QUrl& url) {
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}
