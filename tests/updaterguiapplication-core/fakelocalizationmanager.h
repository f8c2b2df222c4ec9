// String tables held in memory, for views whose texts a test changes.
#pragma once

#include "localization/ilocalizationmanager.h"

#include <QMap>
#include <QString>

class FakeLocalizationManager : public ILocalizationManager {
public:
    QString language() override { return languageName; }
    QString lookup(QString key, QString context) override {
        return texts.value(context.isEmpty() ? key : context + ':' + key);
    }
    bool hasUiFile() override { return true; }
    bool canOpen(QString) override { return true; }
    void setUserLanguageFile(QString) override {}
    bool resetUserLanguageFile() override { return false; }

    QString languageName = QStringLiteral("en");
    QMap<QString, QString> texts; // full key (context ":" key, or the key) -> text
};
