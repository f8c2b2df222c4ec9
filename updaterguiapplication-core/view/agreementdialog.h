#pragma once

#include "view/agreementtext.h"

class ILocalizationManager;
class QDialog;
class QTextBrowser;

/// The last steps of building the EULA and Orv dialogs, once their widgets are registered and
/// translated: the window title translate(titleKey), the window icon, the minimise button, a browser
/// that follows no link itself (keepBrowserOnItsText) and the agreement text of the file at path
/// (readAgreementText, whose exceptions pass on).
void finishAgreementDialog(QDialog* dialog, ILocalizationManager* localizationManager, const char* titleKey,
                           QTextBrowser* browser, const AgreementFile& file, const QString& path);
