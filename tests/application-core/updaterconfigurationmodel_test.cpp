// The settings model: its groups, copyFrom, isEqual and the catalogue maps.
#include "common/argumentexception.h"
#include "settings/updaterconfigurationmodel.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Adds a product flag to the model's component group, as the catalogue loader does.
BindableBool* addProduct(UpdaterConfigurationModel& model, const QString& name) {
    // The returned flag lives inside this entry, which the model's list keeps alive, so the
    // pointer is good only as long as the model holds the entry.
    auto entry = QSharedPointer<ComponentEntry>::create();
    entry->name = name;
    model.componentSettings()->components().append(entry);
    // The flag is stored under the product's name, which is the key by which copyFrom() can pair
    // the flags of two models.
    model.componentSettings()->setProperty(name.toLatin1().constData(),
                                           QVariant::fromValue(&entry->selected));
    return &entry->selected;
}

TEST(UpdaterConfigurationModel, HoldsElevenDistinctGroupsAndEmptyMaps) {
    // Creates the model through the meta-object, which fails with null if the constructor is not
    // invokable.
    std::unique_ptr<QObject> built(UpdaterConfigurationModel::staticMetaObject.newInstance());
    auto* model = qobject_cast<IUpdaterConfigurationModel*>(built.get());
    ASSERT_NE(model, nullptr);
    // The set drops repeats, so two getters that return the same group would leave fewer than 11
    // members.
    const QSet<const QObject*> groups = {model->connectionSettings(),    model->sensitiveConnectionSettings(),
                                         model->updatesSourceSettings(), model->directoriesSettings(),
                                         model->additionalSettings(),    model->reportSettings(),
                                         model->componentSettings(),     model->downloadingSettings(),
                                         model->shedulerSettings(),      model->sdkSettings(),
                                         model->agreementSettings()};
    EXPECT_EQ(groups.size(), 11);
    // Needed besides the count, because a single null would still be a distinct member and keep
    // the size at 11.
    EXPECT_FALSE(groups.contains(nullptr));
    EXPECT_TRUE(model->elementMap().isEmpty());
    EXPECT_TRUE(model->fidgetyMap().isEmpty());
    const IUpdaterConfigurationModel& constModel = *model;
    // The const getter must hand out the same group object, not a copy.
    EXPECT_EQ(constModel.reportSettings(), model->reportSettings());
    // Property names do not follow the getters, as "SourceSettings" for updatesSourceSettings()
    // shows. A name that does not exist gives null and fails the comparison.
    EXPECT_EQ(model->property("UpdaterConnectionSettings").value<const ConnectionSettings*>(),
              model->connectionSettings());
    EXPECT_EQ(model->property("SourceSettings").value<const UpdatesSourceSettings*>(),
              model->updatesSourceSettings());
    EXPECT_EQ(model->property("UpdaterAgreementSettings").value<const AgreementSettings*>(),
              model->agreementSettings());
}

TEST(UpdaterConfigurationModel, DirectoriesReadTheModelsOwnConfigVersion) {
    UpdaterConfigurationModel model;
    // The version decides how the folder is read: with 3.2 the stored path comes back as it is,
    // with 3.1 "/Updates" is added.
    model.additionalSettings()->ConfigVersion()->setValue(QString("3.2"));
    model.directoriesSettings()->UpdatesFolder()->setValue(QString("/srv/mirror"));
    EXPECT_EQ(model.directoriesSettings()->UpdatesFolder()->value(), "/srv/mirror");
    // Only the version changes and the folder is not set again, so the suffix is worked out when
    // the value is read.
    model.additionalSettings()->ConfigVersion()->setValue(QString("3.1"));
    EXPECT_EQ(model.directoriesSettings()->UpdatesFolder()->value(), "/srv/mirror/Updates");
}

TEST(UpdaterConfigurationModel, CopyFromNotifiesOnlyRealChanges) {
    UpdaterConfigurationModel source, target;
    source.connectionSettings()->TimeoutConnection()->setValue(30);
    // The target must start with another value than the source, or the copy would have no change
    // to announce.
    target.connectionSettings()->TimeoutConnection()->setValue(60);
    source.shedulerSettings()->Time()->setValue(QTime(12, 30));
    source.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QString("secret"));
    // Attached after both values are set, so it counts only the signals that copyFrom() causes.
    QSignalSpy spy(target.connectionSettings()->TimeoutConnection(), SIGNAL(valueChanged(int)));

    target.copyFrom(&source);
    EXPECT_EQ(target.connectionSettings()->TimeoutConnection()->value(), 30);
    EXPECT_EQ(target.shedulerSettings()->Time()->value(), QTime(12, 30));
    EXPECT_EQ(target.sensitiveConnectionSettings()->PasswordProxyServer()->value(), "secret");
    // One signal for the step from 60 to 30, with none for passing through some other value.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(target.isEqual(&source));

    // All values agree by now, so a repeated copy has to stay silent and the count remains 1.
    target.copyFrom(&source);
    EXPECT_EQ(spy.count(), 1);
}

TEST(UpdaterConfigurationModel, CopyFromCopiesProductFlagsByNameButNotTheMaps) {
    UpdaterConfigurationModel source, target;
    addProduct(source, "A")->setValue(true);
    // Both models need the product, since the test is about carrying over a flag that exists under
    // the same name on both sides.
    BindableBool* targetFlag = addProduct(target, "A");
    source.insertComponent("A", ElementRecord{"A", "1", {}});
    source.fidgetyMap().insert("1", "FDG");

    target.copyFrom(&source);

    // The pointer was taken before the copy, so this also shows that the target's entry is changed
    // in place and not exchanged for a new one.
    EXPECT_TRUE(targetFlag->value());
    // The maps describe the catalogue and not the user's settings, so each model keeps its own.
    EXPECT_TRUE(target.elementMap().isEmpty());
    EXPECT_TRUE(target.fidgetyMap().isEmpty());
    EXPECT_THROW(target.copyFrom(nullptr), ArgumentException);
}

TEST(UpdaterConfigurationModel, IsEqualComparesEveryGroup) {
    struct Case {
        const char* name;
        // Applied to the first model only; the second stays as built.
        std::function<void(UpdaterConfigurationModel&)> change;
        bool equal;
    };
    // A difference in the first or the last group checks that the comparison neither skips the
    // start nor stops early. Differing maps still count as equal, in line with copyFrom() leaving
    // them alone.
    const Case cases[] = {
        {"fresh models", [](UpdaterConfigurationModel&) {}, true},
        {"the first group differs",
         [](UpdaterConfigurationModel& m) { m.additionalSettings()->TurnTrace()->setValue(true); }, false},
        {"the last group differs",
         [](UpdaterConfigurationModel& m) { m.agreementSettings()->AgreedWithOrv()->setValue(true); }, false},
        {"a credential differs",
         [](UpdaterConfigurationModel& m) {
             m.sensitiveConnectionSettings()->UserNameProxyServer()->setValue(QString("user"));
         },
         false},
        {"the maps differ",
         [](UpdaterConfigurationModel& m) {
             m.insertComponent("A", ElementRecord{"A", "1", {}});
         },
         true},
    };
    for (const Case& c : cases) {
        // New models for each case, so a change cannot carry over into the next.
        UpdaterConfigurationModel first, second;
        c.change(first);
        EXPECT_EQ(first.isEqual(&second), c.equal) << c.name;
        // The result must not depend on which of the two models is asked.
        EXPECT_EQ(second.isEqual(&first), c.equal) << c.name;
    }
    UpdaterConfigurationModel model;
    EXPECT_THROW(model.isEqual(nullptr), ArgumentException);
}

TEST(UpdaterConfigurationModel, OneProductFlagMakesModelsUnequal) {
    UpdaterConfigurationModel first, second;
    addProduct(first, "A");
    addProduct(first, "B");
    addProduct(second, "A");
    // The second product is the one changed, so a comparison that looked only at the first flag
    // would miss it.
    BindableBool* b = addProduct(second, "B");
    // Shows that the same products with unset flags count as equal, so the later inequality comes
    // from B alone.
    EXPECT_TRUE(first.isEqual(&second));
    b->setValue(true);
    EXPECT_FALSE(first.isEqual(&second));
}

TEST(UpdaterConfigurationModel, InsertComponentReplacesAnEntryOfTheSameName) {
    UpdaterConfigurationModel model;
    model.insertComponent("B", ElementRecord{"B", "1", {}});
    model.insertComponent("A", ElementRecord{"A", "1", {}});
    // The whole record is replaced: version 2 comes with its one updates item and nothing of
    // version 1 remains.
    model.insertComponent("B", ElementRecord{"B", "2", {UpdatesItem{"t", "c", "a"}}});
    // The map sorts by name, so B comes second although it was inserted first.
    EXPECT_EQ(model.elementMap().keys(), QStringList({"A", "B"}));
    EXPECT_EQ(model.elementMap().value("B").version, "2");
    EXPECT_EQ(model.elementMap().value("B").updates.size(), 1);
}

} // namespace
