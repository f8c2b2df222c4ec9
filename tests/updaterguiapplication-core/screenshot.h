// Saves what a window shows as <build>/screenshots/gui/<name>.png, for a person to look at.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

inline QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(GUI_SCREENSHOT_DIR));
    return QStringLiteral(GUI_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

/// The widget's grab() once pending events (layouts, style sheets) are processed.
inline QPixmap saveScreenshot(QWidget* widget, const QString& name) {
    QCoreApplication::processEvents();
    const QPixmap shot = widget->grab();
    EXPECT_TRUE(shot.save(screenshotPath(name), "PNG")) << qPrintable(name);
    return shot;
}
