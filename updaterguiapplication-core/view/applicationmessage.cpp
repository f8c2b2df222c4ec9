/*
 * Builds a message box on the stack and waits in its own event loop until the user closes it, so
 * the box lives just for the call.
 */
#include "view/applicationmessage.h"

#include "shared/editionicon.h"

#include "localization/ilocalizationmanager.h"

#include <QMessageBox>

void showApplicationMessage(ILocalizationManager* localizationManager, const QString& text) {
    QMessageBox box;
    box.setWindowIcon(editionIcon());
    box.setWindowTitle(QStringLiteral("Tarvellon Replivo"));
    box.addButton(localizationManager->translate(QStringLiteral("Ok"), QString()), QMessageBox::ActionRole);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.exec();
}
