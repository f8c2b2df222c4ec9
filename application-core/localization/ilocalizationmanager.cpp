/*
 * Without a text the key itself is shown: "Check_now" becomes "Check now".
 */
#include "localization/ilocalizationmanager.h"

QString ILocalizationManager::translate(QString key, QString context) {
    const QString text = lookup(key, context);
    return text.isEmpty() ? key.replace(QLatin1Char('_'), QLatin1Char(' ')) : text;
}
