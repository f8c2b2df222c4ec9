// Property listing, copy and comparison of objects whose properties hold observable values.
#include "common/argumentexception.h"
#include "common/invalidcastexception.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/objectproperties.h"
#include "settings/reportsettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Points the dynamic property name of group at value.
void setDynamic(QObject& group, const char* name, BindableObject& value) {
    // QVariant::fromValue stores the static type of its argument, so the value is first cast to
    // its concrete class and the variant carries that pointer type, not BindableObject*. A value
    // of another class matches neither branch and leaves the group unchanged.
    if (auto* flag = qobject_cast<BindableBool*>(&value))
        group.setProperty(name, QVariant::fromValue(flag));
    else if (auto* number = qobject_cast<BindableInteger*>(&value))
        group.setProperty(name, QVariant::fromValue(number));
}

TEST(ObjectPropertyNames, ListsObjectNameDeclaredThenDynamicInOrderOfSetting) {
    ComponentSettings group;
    BindableBool b, a;
    setDynamic(group, "B", b);
    setDynamic(group, "A", a);
    EXPECT_EQ(objectPropertyNames(&group), QList<QString>({"objectName", "ApplicationsOs", "B", "A"}));
}

TEST(CopyObjectProperties, CopiesEveryValueAndOnlyChangesNotify) {
    ConnectionSettings source, target;
    source.TimeoutConnection()->setValue(30);
    source.AddressProxyServer()->setValue(QString("proxy.local"));
    source.UsePassiveFtpMode()->setValue(false); // equal to the target's value
    source.setObjectName("source");
    // The spies are attached after the source is filled and before the copy, so they count what
    // the copy itself changes on the target. SIGNAL() matches the signature as text at run time,
    // so it must be spelled as the class declares it.
    QSignalSpy timeout(target.TimeoutConnection(), SIGNAL(valueChanged(BindableObject*)));
    QSignalSpy address(target.AddressProxyServer(), SIGNAL(valueChanged(BindableObject*)));
    QSignalSpy ftp(target.UsePassiveFtpMode(), SIGNAL(valueChanged(BindableObject*)));

    copyObjectProperties(&target, &source);

    EXPECT_EQ(target.TimeoutConnection()->value(), 30);
    EXPECT_EQ(target.AddressProxyServer()->value(), "proxy.local");
    EXPECT_EQ(timeout.count(), 1);
    EXPECT_EQ(address.count(), 1);
    EXPECT_EQ(ftp.count(), 0);
    EXPECT_EQ(target.objectName(), QString()); // not an observable value
    // Equality holds although the source has an object name and the target has none, because that
    // name takes no part in the comparison.
    EXPECT_TRUE(isObjectEqual(&target, &source));
}

TEST(CopyObjectProperties, RefusesObjectsOfAnotherClassBeforeChangingAnything) {
    ConnectionSettings source;
    source.TimeoutConnection()->setValue(30);
    ReportSettings target;
    try {
        copyObjectProperties(&target, &source);
        FAIL() << "no exception";
    } catch (const InvalidCastException& e) {
        EXPECT_STREQ(e.what(), "Cannot copy objects with different types");
    }
    // A value the target lacks would be added to it as a dynamic property, so an empty list shows
    // that the class check came before the first property was written.
    EXPECT_EQ(target.dynamicPropertyNames().size(), 0);
    EXPECT_THROW(copyObjectProperties(nullptr, &source), ArgumentException);
    EXPECT_THROW(copyObjectProperties(&target, nullptr), ArgumentException);
}

TEST(CopyObjectProperties, AValueMissingOnTheTargetBecomesAPlainProperty) {
    ComponentSettings source, target;
    BindableBool chosen;
    chosen.setValue(true);
    setDynamic(source, "Product", chosen);

    copyObjectProperties(&target, &source);

    // The target receives the bool held by the source's value, not the pointer to it, so later
    // changes of chosen do not reach the target.
    EXPECT_EQ(target.property("Product"), QVariant(true));
    EXPECT_EQ(findBindableObject(target.property("Product")), nullptr);
}

// Properties are taken in listing order, here ApplicationsOs, A, B. The first two are copied, then
// B meets a bool source and an integer target and throws. Nothing is rolled back, so the target
// keeps 3 and true.
TEST(CopyObjectProperties, ValuesOfDifferentTypesStopTheCopyAndKeepWhatWasCopied) {
    ComponentSettings source, target;
    BindableBool sourceA, sourceB, targetA;
    BindableInteger targetB;
    sourceA.setValue(true);
    source.ApplicationsOs()->setValue(3);
    setDynamic(source, "A", sourceA);
    setDynamic(source, "B", sourceB);
    setDynamic(target, "A", targetA);
    setDynamic(target, "B", targetB);

    try {
        copyObjectProperties(&target, &source);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot convert types");
    }
    EXPECT_EQ(target.ApplicationsOs()->value(), 3);
    EXPECT_TRUE(targetA.value());
}

// The names of plain properties count but their values do not: Extra on one side makes the groups
// unequal, while Extra as 1 and 2 on the two sides leaves them equal.
TEST(IsObjectEqual, ComparesObservableValuesOnly) {
    struct Case {
        const char* name;
        std::function<void(ConnectionSettings&, ConnectionSettings&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"fresh groups", [](ConnectionSettings&, ConnectionSettings&) {}, true},
        {"object names differ", [](ConnectionSettings& a, ConnectionSettings&) { a.setObjectName("a"); },
         true},
        {"one value differs",
         [](ConnectionSettings& a, ConnectionSettings&) { a.PortProxyServer()->setValue(3128); }, false},
        {"same value set on both",
         [](ConnectionSettings& a, ConnectionSettings& b) {
             a.PortProxyServer()->setValue(3128);
             b.PortProxyServer()->setValue(3128);
         },
         true},
        {"a plain dynamic property on one side",
         [](ConnectionSettings& a, ConnectionSettings&) { a.setProperty("Extra", 1); }, false},
        {"plain dynamic properties with different values",
         [](ConnectionSettings& a, ConnectionSettings& b) {
             a.setProperty("Extra", 1);
             b.setProperty("Extra", 2);
         },
         true},
    };
    for (const Case& c : cases) {
        ConnectionSettings first, second;
        c.change(first, second);
        EXPECT_EQ(isObjectEqual(&first, &second), c.equal) << c.name;
        // The arguments are swapped as well, because a walk over the first object's names alone
        // would miss a property that exists just on the second.
        EXPECT_EQ(isObjectEqual(&second, &first), c.equal) << c.name;
    }
}

TEST(IsObjectEqual, OtherClassesAndProductFlagsDiffer) {
    ConnectionSettings connection;
    ReportSettings report;
    EXPECT_FALSE(isObjectEqual(&connection, &report));

    ComponentSettings first, second;
    BindableBool firstFlag, secondFlag;
    setDynamic(first, "Product", firstFlag);
    setDynamic(second, "Product", secondFlag);
    // The flags are two separate objects, so equality here comes from comparing the values behind
    // the pointers. Setting one flag to true is then enough to make the groups differ.
    EXPECT_TRUE(isObjectEqual(&first, &second));
    secondFlag.setValue(true);
    EXPECT_FALSE(isObjectEqual(&first, &second));
    EXPECT_THROW(isObjectEqual(nullptr, &second), ArgumentException);
}

} // namespace
