// Takes the addresses that QDesktopServices would open, for tests of help links:
//     QDesktopServices::setUrlHandler("https", &catcher, "open");
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};
