// The console's first Qt message handler: critical and fatal messages on standard error, the rest dropped.
#include "qtmessagehandler.h"

#include <QtGlobal>

#include <gtest/gtest.h>

TEST(QtMessageHandlerTest, CriticalAndFatalGoToStandardError) {
    qInstallMessageHandler(qtMessageHandler);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    qDebug("debug");
    qInfo("info");
    qWarning("warning");
    qCritical("critical %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Critical: critical 1\n");
    EXPECT_DEATH(qFatal("fatal"), "^Fatal: fatal\n");

    qInstallMessageHandler(dropQtMessage);
    testing::internal::CaptureStderr();
    qCritical("dropped");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    qInstallMessageHandler(nullptr);
}
