#pragma once

#include <QString>

class ILocalizationManager;

/// A modal message box of the edition's dialogs, without parent: the edition's window icon, the title
/// "Tarvellon Replivo", no icon, the text, and one button captioned translate("Ok") in the action role.
/// Returns when the user closes it.
void showApplicationMessage(ILocalizationManager* localizationManager, const QString& text);
