// Observable values: notification rules, conversions, type names and the translators.
#include "settings/bindablebool.h"
#include "settings/bindabledatetime.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/bindabletime.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

using Factory = std::function<std::unique_ptr<BindableObject>()>;

// Returns a recipe instead of an object: test parameters have to be copyable, which a unique_ptr
// is not, and each test then builds an object of its own when it runs.
template <typename Kind>
Factory make(const QVariant& initial = QVariant()) {
    return [initial] {
        auto object = std::make_unique<Kind>();
        // The start value is stored before the test attaches its spies, so it can't add to their
        // counts. An invalid variant means that the object keeps the value it was constructed
        // with.
        if (initial.isValid())
            object->storeValue(initial);
        return std::unique_ptr<BindableObject>(std::move(object));
    };
}

// One row for setValue with a QVariant: the object to build, the input, and the value and signals
// to expect.
struct GenericCase {
    const char* name;
    Factory factory;
    // The signal is named by text because its argument type differs from kind to kind, while one
    // test body serves them all.
    const char* typedSignal; // in the SIGNAL() form
    QVariant input;
    QVariant expected; // the stored value afterwards
    bool notifies;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in place of its
// raw bytes.
void PrintTo(const GenericCase& c, std::ostream* out) {
    *out << c.name;
}

class GenericSetValue : public ::testing::TestWithParam<GenericCase> {};

// The input is converted first and compared afterwards. "abc" becomes 0: on an object that holds 0
// this is no change and stays silent, on one that holds 7 it stores 0 and notifies.
TEST_P(GenericSetValue, StoresConvertedValueAndNotifiesOnlyOnChange) {
    const GenericCase& c = GetParam();
    std::unique_ptr<BindableObject> object = c.factory();
    QSignalSpy objectSpy(object.get(), SIGNAL(valueChanged(BindableObject*)));
    QSignalSpy typedSpy(object.get(), c.typedSignal);
    // A misspelt signal name gives a spy that counts nothing, and the rows that expect no signal
    // would pass without testing anything.
    ASSERT_TRUE(typedSpy.isValid());

    object->setValue(c.input);

    // The type is compared separately, as QVariant's equality may convert between types and accept
    // a text "42" for the number 42.
    EXPECT_EQ(object->variant().userType(), c.expected.userType());
    EXPECT_EQ(object->variant(), c.expected);
    EXPECT_EQ(objectSpy.count(), c.notifies ? 1 : 0);
    // ASSERT stops the test here, because the lines below read the first recorded signal and need
    // it to exist.
    ASSERT_EQ(typedSpy.count(), c.notifies ? 1 : 0);
    if (c.notifies) {
        EXPECT_EQ(objectSpy.at(0).at(0).value<BindableObject*>(), object.get());
        EXPECT_EQ(typedSpy.at(0).at(0), c.expected);
    }
}

// Local time, like the text "2024-05-01T10:00:00" without a zone, so the row that converts from
// text holds in any time zone. It must stay above the table, which copies it.
const QDateTime someDateTime(QDate(2024, 5, 1), QTime(10, 0));

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation. A row without a start value begins with the empty value of its kind:
// BoolUnconvertible stays silent because the failed conversion gives false, which is already
// stored.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GenericSetValue,
    ::testing::Values(
        GenericCase{"BoolSame", make<BindableBool>(), SIGNAL(valueChanged(bool)), QVariant(false),
                    QVariant(false), false},
        GenericCase{"BoolChanged", make<BindableBool>(), SIGNAL(valueChanged(bool)), QVariant(true),
                    QVariant(true), true},
        GenericCase{"BoolUnconvertible", make<BindableBool>(), SIGNAL(valueChanged(bool)),
                    QVariant(someDateTime), QVariant(false), false},
        GenericCase{"BoolFromText", make<BindableBool>(), SIGNAL(valueChanged(bool)), QVariant("true"),
                    QVariant(true), true},
        GenericCase{"IntegerFromDecimalText", make<BindableInteger>(), SIGNAL(valueChanged(int)),
                    QVariant("42"), QVariant(42), true},
        GenericCase{"IntegerFromNonNumberAtZero", make<BindableInteger>(), SIGNAL(valueChanged(int)),
                    QVariant("abc"), QVariant(0), false},
        GenericCase{"IntegerFromNonNumberAtSeven", make<BindableInteger>(QVariant(7)),
                    SIGNAL(valueChanged(int)), QVariant("abc"), QVariant(0), true},
        GenericCase{"IntegerSame", make<BindableInteger>(QVariant(7)), SIGNAL(valueChanged(int)), QVariant(7),
                    QVariant(7), false},
        GenericCase{"StringChanged", make<BindableString>(), SIGNAL(valueChanged(QString)), QVariant("a"),
                    QVariant(QString("a")), true},
        GenericCase{"StringSame", make<BindableString>(QVariant("a")), SIGNAL(valueChanged(QString)),
                    QVariant("a"), QVariant(QString("a")), false},
        GenericCase{"StringFromInteger", make<BindableString>(), SIGNAL(valueChanged(QString)), QVariant(5),
                    QVariant(QString("5")), true},
        GenericCase{"TimeChanged", make<BindableTime>(), SIGNAL(valueChanged(QTime)), QVariant(QTime(10, 0)),
                    QVariant(QTime(10, 0)), true},
        GenericCase{"TimeInvalidToInvalid", make<BindableTime>(), SIGNAL(valueChanged(QTime)),
                    QVariant(QTime()), QVariant(QTime()), false},
        // An invalid time counts as -1 milliseconds, so midnight is a change.
        GenericCase{"TimeInvalidToMidnight", make<BindableTime>(), SIGNAL(valueChanged(QTime)),
                    QVariant(QTime(0, 0)), QVariant(QTime(0, 0)), true},
        GenericCase{"DateTimeChanged", make<BindableDateTime>(), SIGNAL(valueChanged(QDateTime)),
                    QVariant(someDateTime), QVariant(someDateTime), true},
        GenericCase{"DateTimeFromText", make<BindableDateTime>(), SIGNAL(valueChanged(QDateTime)),
                    QVariant("2024-05-01T10:00:00"), QVariant(someDateTime), true},
        GenericCase{"DateTimeSame", make<BindableDateTime>(QVariant(someDateTime)),
                    SIGNAL(valueChanged(QDateTime)), QVariant(someDateTime), QVariant(someDateTime), false}),
    [](const ::testing::TestParamInfo<GenericCase>& info) { return std::string(info.param.name); });

// One row for the setValue overloads that take the kind's own C++ type, with the pointer type name
// the kind is registered under.
struct TypedCase {
    const char* name;
    Factory factory;
    const char* typedSignal;
    // Sets the value a new object already holds, through the overload of the concrete class.
    std::function<void(BindableObject*)> setSameValue;
    const char* typeName;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

class TypedSetValue : public ::testing::TestWithParam<TypedCase> {};

// Unlike the QVariant overload, the typed one does not compare with the stored value: each call
// gives one signal of either form.
TEST_P(TypedSetValue, AlwaysNotifiesEvenWithTheCurrentValue) {
    const TypedCase& c = GetParam();
    std::unique_ptr<BindableObject> object = c.factory();
    QSignalSpy objectSpy(object.get(), SIGNAL(valueChanged(BindableObject*)));
    QSignalSpy typedSpy(object.get(), c.typedSignal);
    const QVariant before = object->variant();

    c.setSameValue(object.get());

    EXPECT_EQ(object->variant(), before);
    EXPECT_EQ(objectSpy.count(), 1);
    EXPECT_EQ(typedSpy.count(), 1);
}

// The object's type name, Qt's type registry and the translator must all mean the same type, or a
// variant could not be matched to its kind.
TEST_P(TypedSetValue, TypeNameIsTheRegisteredPointerType) {
    const TypedCase& c = GetParam();
    std::unique_ptr<BindableObject> object = c.factory();
    EXPECT_EQ(object->typeName(), QString(c.typeName));
    EXPECT_EQ(QMetaType::type(c.typeName), object->translator()->typeId());
    // Qt sets this flag for pointers to classes derived from QObject; it is what allows a QObject*
    // variant to be converted to the kind's pointer.
    EXPECT_TRUE(QMetaType::typeFlags(object->translator()->typeId()) & QMetaType::PointerToQObject);
}

TEST_P(TypedSetValue, FindBindableObjectTurnsThePointerVariantBack) {
    const TypedCase& c = GetParam();
    std::unique_ptr<BindableObject> object = c.factory();
    const QVariant pointer = QVariant::fromValue(static_cast<QObject*>(object.get()));
    // Built from the type id alone, as code that does not know the class would do it.
    QVariant typed(object->translator()->typeId(), nullptr);
    ASSERT_TRUE(pointer.canConvert(object->translator()->typeId()));
    // Assignment replaces the type as well, so the variant now holds a plain QObject* and the
    // conversion below has real work to do.
    typed = pointer;
    // canConvert above looked at the types alone; convert also casts the actual object and fails
    // if it is of another class.
    ASSERT_TRUE(typed.convert(object->translator()->typeId()));

    EXPECT_TRUE(object->translator()->check(typed));
    EXPECT_EQ(object->translator()->convert(typed), object.get());
    EXPECT_EQ(findBindableObject(typed), object.get());
    // The generic QObject* variant is not a value pointer type.
    EXPECT_EQ(findBindableObject(pointer), nullptr);
}

// The cast in each row is valid only because the factory of the same row builds that class; keep
// the two in step when adding a kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedSetValue,
    ::testing::Values(
        TypedCase{"Bool", make<BindableBool>(), SIGNAL(valueChanged(bool)),
                  [](BindableObject* o) { static_cast<BindableBool*>(o)->setValue(false); }, "BindableBool*"},
        TypedCase{"Integer", make<BindableInteger>(), SIGNAL(valueChanged(int)),
                  [](BindableObject* o) { static_cast<BindableInteger*>(o)->setValue(0); },
                  "BindableInteger*"},
        TypedCase{"String", make<BindableString>(), SIGNAL(valueChanged(QString)),
                  [](BindableObject* o) { static_cast<BindableString*>(o)->setValue(QString()); },
                  "BindableString*"},
        TypedCase{"Time", make<BindableTime>(), SIGNAL(valueChanged(QTime)),
                  [](BindableObject* o) { static_cast<BindableTime*>(o)->setValue(QTime()); },
                  "BindableTime*"},
        TypedCase{"DateTime", make<BindableDateTime>(), SIGNAL(valueChanged(QDateTime)),
                  [](BindableObject* o) { static_cast<BindableDateTime*>(o)->setValue(QDateTime()); },
                  "BindableDateTime*"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

TEST(BindableObject, NewObjectsHoldTheEmptyValueOfTheirType) {
    EXPECT_EQ(BindableBool().variant(), QVariant(false));
    EXPECT_EQ(BindableInteger().variant(), QVariant(0));
    EXPECT_EQ(BindableString().variant(), QVariant(QString()));
    EXPECT_EQ(BindableTime().variant(), QVariant(QTime()));
    EXPECT_EQ(BindableDateTime().variant(), QVariant(QDateTime()));
    // The empty time is an invalid QTime, yet its variant must still carry the QTime type.
    EXPECT_EQ(BindableTime().variant().userType(), int(QMetaType::QTime));
}

// Both connections are direct, so the list records the order in which the signals are emitted. The
// typed listener must also receive the new value, true.
TEST(BindableObject, NotifyEmitsTheObjectSignalBeforeTheTypedOne) {
    BindableBool value;
    QStringList order;
    QObject::connect(&value, &BindableObject::valueChanged, [&](BindableObject* o) {
        EXPECT_EQ(o, &value);
        order << "object";
    });
    // The name is shared by two signals with different arguments, so QOverload has to pick the
    // bool one.
    QObject::connect(&value, QOverload<bool>::of(&BindableBool::valueChanged), [&](bool v) {
        EXPECT_TRUE(v);
        order << "typed";
    });
    // A new object holds false, so true is a change and the QVariant overload notifies.
    value.setValue(QVariant(true));
    EXPECT_EQ(order, QStringList({"object", "typed"}));
}

TEST(BindableObject, SetValueMutedStoresWithoutAnySignal) {
    BindableString value;
    QSignalSpy objectSpy(&value, SIGNAL(valueChanged(BindableObject*)));
    QSignalSpy typedSpy(&value, SIGNAL(valueChanged(QString)));

    value.setValueMuted("typed text");
    EXPECT_EQ(value.value(), "typed text");
    // The comparison is made with the muted value. Listeners therefore do not learn of it later by
    // setting the same text again.
    value.setValue(QVariant("typed text")); // the same text: still nothing
    EXPECT_EQ(objectSpy.count(), 0);
    EXPECT_EQ(typedSpy.count(), 0);
}

TEST(BindableObject, WriteToGivesAVariantOfTheKindsType) {
    BindableInteger value;
    value.setValue(12);
    // The target starts as a text to show that writeTo replaces its type too, rather than turning
    // 12 into the text "12".
    QVariant target("text");
    value.writeTo(&target);
    EXPECT_EQ(target, QVariant(12));
    EXPECT_EQ(target.userType(), int(QMetaType::Int));
}

TEST(BindableObject, TheBaseSetValueDoesNothing) {
    BindableInteger value;
    QSignalSpy spy(&value, SIGNAL(valueChanged(BindableObject*)));
    // The qualified name bypasses virtual dispatch and runs the base class's own version, which
    // must neither store 5 nor signal.
    value.BindableObject::setValue(QVariant(5));
    EXPECT_EQ(value.value(), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(BindableObjectTranslator, ConvertRefusesVariantsOfOtherTypes) {
    BindableString text;
    IBindableObjectTranslator* translator = text.translator();
    EXPECT_FALSE(translator->check(QVariant(true)));
    // A try block is used because the message is checked as well as the exception's type. FAIL is
    // reached when convert returns normally.
    try {
        translator->convert(QVariant(true));
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Incompatible variant type");
    }
    // Another kind's pointer is another type as well.
    BindableBool flag;
    // Both are pointers to bindable objects, but a translator accepts just the pointer type of its
    // own kind.
    EXPECT_FALSE(translator->check(QVariant::fromValue(&flag)));
}

// The lookup answers null for a plain value and for an invalid variant, where a translator's
// convert would throw.
TEST(BindableObjectTranslator, FindReturnsTheObjectOrNull) {
    BindableString text;
    EXPECT_EQ(findBindableObject(QVariant::fromValue(&text)), &text);
    EXPECT_EQ(findBindableObject(QVariant(true)), nullptr);
    EXPECT_EQ(findBindableObject(QVariant()), nullptr);
}

// Run in a fresh process, so that no BindableDateTime exists before the test.
TEST(BindableObjectTranslatorDeathTest, AKindIsUnknownUntilItsFirstObjectIsBuilt) {
    // This style starts the test program anew for the child, which runs this test alone. A plain
    // fork would inherit the kinds that earlier tests had already made known.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 1 when the lookup before construction finds an
    // object, 2 when the one after it does not find the new object.
    EXPECT_EXIT(
        {
            const QVariant before = QVariant::fromValue(static_cast<BindableDateTime*>(nullptr));
            if (findBindableObject(before) != nullptr)
                std::exit(1);
            BindableDateTime value;
            if (findBindableObject(QVariant::fromValue(&value)) != &value)
                std::exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
