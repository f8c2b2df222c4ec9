#include "view/agreementdialog.h"

#include "view/browserlinks.h"

#include "localization/ilocalizationmanager.h"

#include <QDialog>
#include <QIcon>
#include <QTextBrowser>

void finishAgreementDialog(QDialog* dialog, ILocalizationManager* localizationManager, const char* titleKey,
                           QTextBrowser* browser, const AgreementFile& file, const QString& path) {
    dialog->setWindowTitle(localizationManager->translate(QString::fromLatin1(titleKey), QString()));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/Icons/UPD_Images/ico_update_16.png")));
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint);
    keepBrowserOnItsText(browser);
    browser->setText(readAgreementText(file, path));
}
