#include "application/guientry.h"

#include "application/qtmessagehandler.h"
#include "application/singleinstance.h"

#include <QtGlobal>

int runGui(int argc, char** argv, ComposeFunction compose) {
    qInstallMessageHandler(qtMessageHandler);
    SingleInstance instance(QStringLiteral("UPDATER_UPD"));
    if (instance.start())
        runApplication(argc, argv, compose);
    return 0; // the segment is detached when the instance ends
}
