/*
 * Finishes a dialog its caller has built, reading the agreement text last, so an exception from
 * the reading leaves the title, icon and flags already set.
 */
#include "view/agreementdialog.h"

#include "shared/editionicon.h"
#include "view/browserlinks.h"

#include "localization/ilocalizationmanager.h"

#include <QDialog>
#include <QTextBrowser>

void finishAgreementDialog(QDialog* dialog, ILocalizationManager* localizationManager, const char* titleKey,
                           QTextBrowser* browser, const AgreementFile& file, const QString& path) {
    dialog->setWindowTitle(localizationManager->translate(QString::fromLatin1(titleKey), QString()));
    dialog->setWindowIcon(editionIcon());
    // Added to the present flags, so the others stay.
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint);
    keepBrowserOnItsText(browser);
    browser->setText(readAgreementText(file, path));
}
