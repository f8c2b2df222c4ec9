#pragma once

#include "updateobjects/iupdateobjectmanager.h"

#include <QStringList>

class IReportsManager;
class IUpdaterConfigurationModel;

/// The update-object manager. build() inserts, in this order:
/// 1. for the chosen products, per update-index file (an item's tree, or the primary index path when
///    the tree is empty): the components that the catalogue's fidgeties list for that file (type 1,
///    weight 7) and the product's other components (type 1, weight 15), each component once;
/// 2. with addStandardComponents: {"Updater;TVSCRL;TRPC", type 0, weight 1} under "index/u1901g.xml";
/// 3. always: {empty, type 2, weight 1} under the empty index text;
/// 4. each requested tree's components (type 1, weight 20) under "updaters/updater.xml" (0),
///    "index/u0607g.xml" (1) or "index/u1313g.xml" (2);
/// 5. for each App filter, the component of the first catalogue product that lists the filter (type 1,
///    weight 25), each lookup noted in the journal;
/// 6. {"SUPD", "Updater=*.*.*.*", type 1, weight 2} under "updaters/updater.xml" when a type-1 entry
///    elsewhere lists "SUPD" and none there does.
/// The manager keeps no state between calls.
class UpdateObjectManager : public IUpdateObjectManager {
    Q_OBJECT
public:
    /// Throws ArgumentException "model" or "reportsManager" for a null argument. Neither is owned.
    Q_INVOKABLE UpdateObjectManager(IUpdaterConfigurationModel* model, IReportsManager* reportsManager);

    UpdateObjectMap build(LoadingStructures request) override;

    /// Hands the journal a text that names its source: a tab, "0x" and the calling thread's id in
    /// lower-case hexadecimal, a tab, the tag, a tab and the message. The front ends log through it too.
    static void logLine(IReportsManager* reportsManager, const QString& message, const QString& tag);

private:
    struct FoundApplication {
        bool found = false;
        QString tree;
        QString component;
    };

    QString primaryIndexPath() const;
    void addChosenProducts(UpdateObjectMap& result) const;
    FoundApplication findApplication(const QString& filter, bool aes256) const;
    void journal(const QString& message) const;

    IUpdaterConfigurationModel* m_model;
    IReportsManager* m_reportsManager;
};
