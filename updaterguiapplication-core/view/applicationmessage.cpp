#include "view/applicationmessage.h"

#include "localization/ilocalizationmanager.h"

#include <QIcon>
#include <QMessageBox>

void showApplicationMessage(ILocalizationManager* localizationManager, const QString& text) {
    QMessageBox box;
    box.setWindowIcon(QIcon(QStringLiteral(":/Icons/UPD_Images/ico_update_16.png")));
    box.setWindowTitle(QStringLiteral("Tarvellon Replivo"));
    box.addButton(localizationManager->translate(QStringLiteral("Ok"), QString()), QMessageBox::ActionRole);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.exec();
}
