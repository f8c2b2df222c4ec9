/*
 * Collects the download entries of one run from two sources: the products switched on in the
 * settings model and the explicit wishes in the request. Chosen products are first gathered per
 * index file in two temporary maps, one for fidgeties and one for other components, and then moved
 * into the result with their type and weight. The request's components, trees and App filters are
 * inserted directly. The check for a "SUPD" entry reads the finished result, so it has to stay the
 * last step. The settings model and the reports manager are borrowed and must outlive the manager.
 */
#include "updateobjects/updateobjectmanager.h"

#include "common/argumentexception.h"
#include "common/textutilities.h"
#include "reports/ireportsmanager.h"
#include "reports/journaltext.h"
#include "settings/bindablebool.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/componentsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/objectproperties.h"
#include "settings/sdksettings.h"

#include <QMap>
#include <stdexcept>

namespace {

const QString SourceTag = QStringLiteral("rp");
const QString UpdaterIndex = QStringLiteral("updaters/updater.xml");
const QString StandardIndex = QStringLiteral("index/u1901g.xml");
const QString Supd = QStringLiteral("SUPD");

// An unsupported number, such as 3, ends the whole build with the exception, and the entries
// gathered so far are dropped.
QString treeIndexFile(int tree) {
    switch (tree) {
    case 0:
        return UpdaterIndex;
    case 1:
        return QStringLiteral("index/u0607g.xml");
    case 2:
        return QStringLiteral("index/u1313g.xml");
    default:
        throw std::runtime_error("Unsupported index type");
    }
}

// Empty parts are kept: "A;;B" gives three parts, and an empty text gives one empty part rather
// than an empty list.
QStringList splitComponents(const QString& text) {
    return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

void appendComponent(QString& target, const QString& component) {
    if (!target.isEmpty())
        target += QLatin1Char(';');
    target += component;
}

// Sends each component of the item either to the fidgety entry (when the fidgeties of the index list
// it) or to the product entry, unless that entry held it before this item.
void distribute(const QString& itemComponents, const QString& fidgetyComponents, UpdateObject& fidgety,
                UpdateObject& product) {
    // The three lists are taken before the loop, so they show the entries as they stood before
    // this item. With fidgeties "B", a product entry "A" and an item "A;B;C", A is skipped, B goes
    // to the fidgety entry and the product entry becomes "A;C".
    const QStringList fidgetyList = splitComponents(fidgetyComponents);
    const QStringList inFidgety = splitComponents(fidgety.components);
    const QStringList inProduct = splitComponents(product.components);
    for (const QString& component : splitComponents(itemComponents)) {
        if (fidgetyList.contains(component)) {
            if (!inFidgety.contains(component))
                appendComponent(fidgety.components, component);
        } else if (!inProduct.contains(component)) {
            appendComponent(product.components, component);
        }
    }
}

// Type and weight are set only here, because the temporary maps gather nothing but component ids.
void insertAll(UpdateObjectMap& result, const QMap<QString, UpdateObject>& entries, int type, int weight) {
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        UpdateObject object = entry.value();
        object.type = type;
        object.weight = weight;
        result.insert(entry.key(), object);
    }
}

// True when a type-1 entry elsewhere lists "SUPD" and none under the updater index does.
bool needsSupdEntry(const UpdateObjectMap& result) {
    bool elsewhere = false;
    for (auto entry = result.cbegin(); entry != result.cend(); ++entry) {
        if (entry.value().type != 1 || !entry.value().components.contains(Supd))
            continue;
        // An entry under the updater index settles the answer, whatever was found before it.
        if (entry.key() == UpdaterIndex)
            return false;
        // The scan must go on after a hit: keys come in ascending order, so "index/..." is visited
        // before "updaters/updater.xml".
        elsewhere = true;
    }
    return elsewhere;
}

} // namespace

UpdateObjectManager::UpdateObjectManager(IUpdaterConfigurationModel* model, IReportsManager* reportsManager)
    : m_model(model)
    , m_reportsManager(reportsManager) {
    if (!model)
        throw ArgumentException("model");
    if (!reportsManager)
        throw ArgumentException("reportsManager");
}

// For equal keys the later insertion comes first in the result, so changing the order of these
// steps changes the order of entries within an index file.
UpdateObjectMap UpdateObjectManager::build(LoadingStructures request) {
    UpdateObjectMap result;
    addChosenProducts(result);
    if (request.addStandardComponents)
        result.insert(StandardIndex, UpdateObject{QStringLiteral("Updater;TVSCRL;TRPC"), QString(), 0, 1});
    result.insert(QString(), UpdateObject{QString(), QString(), 2, 1});
    for (auto tree = request.trees.cbegin(); tree != request.trees.cend(); ++tree)
        result.insert(treeIndexFile(tree.key()),
                      UpdateObject{tree.value().join(QLatin1Char(';')), QString(), 1, 20});
    // Each filter is looked up on its own, so two filters that lead to the same component give two
    // entries. A filter without a match adds nothing and the build goes on.
    for (const QString& filter : request.appFilters) {
        const FoundApplication application = findApplication(filter, request.aes256);
        if (application.found)
            result.insert(application.tree.isEmpty() ? primaryIndexPath() : application.tree,
                          UpdateObject{application.component, QString(), 1, 25});
    }
    // Example: tree 1 with "SUPD" and nothing similar under the updater index adds this entry; if
    // tree 0 lists "SUPD" too, it is left out.
    if (needsSupdEntry(result))
        result.insert(UpdaterIndex, UpdateObject{Supd, QStringLiteral("Updater=*.*.*.*"), 1, 2});
    return result;
}

QString UpdateObjectManager::primaryIndexPath() const {
    const SdkSettings* sdk = m_model->sdkSettings();
    return appendSlash(sdk->PrimaryIndexRelativeUrlPath()->value()) + sdk->PrimaryIndexFileName()->value();
}

// The property names of the component settings drive the selection: a product counts as chosen
// when its name is also a key of the element map and its property holds a true boolean.
void UpdateObjectManager::addChosenProducts(UpdateObjectMap& result) const {
    const QString primaryIndex = primaryIndexPath();
    const QObject* components = m_model->componentSettings();
    const IUpdaterConfigurationModel::ElementMap& elements = m_model->elementMap();
    const IUpdaterConfigurationModel::FidgetyMap& fidgeties = m_model->fidgetyMap();
    QMap<QString, UpdateObject> fidgetyEntries;
    QMap<QString, UpdateObject> productEntries;
    for (const QString& name : objectPropertyNames(components)) {
        const auto element = elements.constFind(name);
        if (element == elements.cend())
            continue;
        // The cast gives null for a setting that is not a BindableBool, and such a property is
        // skipped.
        const auto* chosen = qobject_cast<BindableBool*>(
            findBindableObject(components->property(name.toLatin1().constData())));
        if (!chosen || !chosen->value())
            continue;
        for (const UpdatesItem& item : element->updates) {
            if (item.component.isEmpty())
                continue;
            // Resolving the empty tree first puts items without a tree and items that name the
            // primary index into the same entry.
            const QString index = item.tree.isEmpty() ? primaryIndex : item.tree;
            // The [] operator creates a missing entry in both maps, so each index file reached
            // here gets a fidgety and a product entry, even if one of them ends up without
            // components.
            distribute(item.component, fidgeties.value(index), fidgetyEntries[index], productEntries[index]);
        }
    }
    // Fidgeties go in first, so for the same index file the product entry precedes them in the
    // result.
    insertAll(result, fidgetyEntries, 1, 7);
    insertAll(result, productEntries, 1, 15);
}

UpdateObjectManager::FoundApplication UpdateObjectManager::findApplication(const QString& filter,
                                                                           bool aes256) const {
    for (const ElementRecord& element : qAsConst(m_model->elementMap())) {
        // The AES-256 condition belongs to the whole product; when it fails, none of its items can
        // match.
        const bool allowed = !aes256 || element.version.contains(QStringLiteral("AES-256"));
        for (const UpdatesItem& item : element.updates) {
            // The filter must equal one full part of the App text: "A1" matches "A1;B2", but "A"
            // does not.
            if (!allowed || item.component.isEmpty() || !splitComponents(item.App).contains(filter))
                continue;
            journal(QStringLiteral("Found application '%1' for App filter '%2'").arg(element.name, filter));
            return {true, item.tree, item.component};
        }
    }
    journal(QStringLiteral("Unable to find application for App filter '%1'").arg(filter));
    // The default value has found set to false, which build() takes as nothing to insert.
    return {};
}

void UpdateObjectManager::logLine(IReportsManager* reportsManager, const QString& message,
                                  const QString& tag) {
    if (!reportsManager)
        throw ArgumentException("reportsManager");
    reportsManager->appendJournal(sourcedJournalText(tag, message));
}

void UpdateObjectManager::journal(const QString& message) const {
    logLine(m_reportsManager, message, SourceTag);
}
