// The widget binding: for each widget class, one user edit gives one widget signal and one value change
// (none for a line edit's muted store), a value change reaches the widget, and binding copies nothing;
// a subclass stays unbound; a property without the expected value kind fails with "dataObject".
#include "view/guibinding.h"

#include "common/argumentexception.h"
#include "settings/bindablebool.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/bindabletime.h"
#include "settings/connectionsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A settings group of the test: each value is a dynamic property holding the value's pointer, as the
// product flags of ComponentSettings are.
class Group : public QObject {
public:
    // Publishes a new value under the given name and returns it for direct use. The group is the
    // value's parent and deletes it, so callers must not. The template parameter is the kind that
    // the property will report.
    template <class Kind>
    Kind* add(const char* name) {
        auto* value = new Kind;
        value->setParent(this);
        // The variant carries the exact pointer type, so a reader can tell a BindableString from a
        // BindableBool. That difference is what the "Text" case of the last test rests on.
        setProperty(name, QVariant::fromValue(value));
        return value;
    }
};

// One row of the table below. Widgets and values are given as functions because gtest collects the
// rows in InitGoogleTest, which main calls before it creates the QApplication, and a QWidget
// cannot be built without one.
struct EditCase {
    const char* name;
    std::function<QWidget*()> makeWidget;
    std::function<BindableObject*(Group&)> addValue;
    // Both signals are SIGNAL() strings, so that one test body can spy on widgets and values of
    // different classes.
    const char* widgetSignal;
    const char* valueSignal;
    std::function<void(QWidget*)> edit;       // what the user does
    QVariant stored;                          // what the value then holds
    // Counted per emission, not per edit: typing "abc" changes the text three times and gives 3.
    int widgetSignals;                        // the widget's signal emissions of that edit
    int valueSignals;                         // the value's typed valueChanged emissions
    std::function<void(BindableObject*)> set; // a change of the value
    std::function<QVariant(QWidget*)> shown;  // what the widget then shows
    QVariant expectedShown;
};

// gtest finds this by the argument's namespace and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const EditCase& editCase, std::ostream* out) {
    *out << editCase.name;
}

class WidgetBinding : public ::testing::TestWithParam<EditCase> {};

TEST_P(WidgetBinding, OneEditGivesOneSignalEachWayAndValueChangesReachTheWidget) {
    const EditCase& c = GetParam();
    Group group;
    // The group is declared before the widget and so is destroyed after it: the value is still
    // there while the bound widget goes away.
    BindableObject* value = c.addValue(group);
    std::unique_ptr<QWidget> widget(c.makeWidget());
    widget->show();
    GuiBinding().bind(widget.get(), &group, "Setting");

    // The spies start after bind and before the edit, so they count neither what setting up the
    // widget emitted nor what binding might emit.
    QSignalSpy widgetSpy(widget.get(), c.widgetSignal);
    QSignalSpy valueSpy(value, c.valueSignal);
    c.edit(widget.get());
    // Checked apart from the signal count, because the line edit's row expects "abc" in the value
    // although its valueChanged was never emitted.
    EXPECT_EQ(value->variant(), c.stored);
    // The value's answer sets the widget to what it holds already, which the widget does not signal.
    EXPECT_EQ(widgetSpy.count(), c.widgetSignals);
    EXPECT_EQ(valueSpy.count(), c.valueSignals);

    // This comes after the counts, since it may emit again. Each row sets something other than
    // what the edit stored (true then false, 1 then 42), so a widget that ignored the change would
    // still show the edit and fail.
    c.set(value);
    EXPECT_EQ(c.shown(widget.get()), c.expectedShown);
}

// The rows start from each widget's initial state: the spin box goes from 0 to 1 with one Up, and
// the time edit from 10:00 to 11:00, because its hour section is the current one. The last
// argument makes the row's name part of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Classes, WidgetBinding,
    ::testing::Values(
        EditCase{
            "QCheckBox", [] { return new QCheckBox("box"); },
            [](Group& g) -> BindableObject* { return g.add<BindableBool>("Setting"); }, SIGNAL(toggled(bool)),
            SIGNAL(valueChanged(bool)),
            [](QWidget* w) { QTest::mouseClick(static_cast<QCheckBox*>(w), Qt::LeftButton); }, QVariant(true),
            1, 1, [](BindableObject* v) { static_cast<BindableBool*>(v)->setValue(false); },
            [](QWidget* w) { return QVariant(static_cast<QCheckBox*>(w)->isChecked()); }, QVariant(false)},
        EditCase{
            "QRadioButton",
            [] {
                auto* radio = new QRadioButton("radio");
                radio->setAutoExclusive(false); // alone, it could not be unchecked otherwise
                return radio;
            },
            [](Group& g) -> BindableObject* { return g.add<BindableBool>("Setting"); }, SIGNAL(toggled(bool)),
            SIGNAL(valueChanged(bool)),
            [](QWidget* w) { QTest::mouseClick(static_cast<QRadioButton*>(w), Qt::LeftButton); },
            QVariant(true), 1, 1, [](BindableObject* v) { static_cast<BindableBool*>(v)->setValue(false); },
            [](QWidget* w) { return QVariant(static_cast<QRadioButton*>(w)->isChecked()); }, QVariant(false)},
        EditCase{"QLineEdit", [] { return new QLineEdit; },
                 [](Group& g) -> BindableObject* { return g.add<BindableString>("Setting"); },
                 SIGNAL(textChanged(QString)), SIGNAL(valueChanged(QString)),
                 [](QWidget* w) { QTest::keyClicks(w, "abc"); }, QVariant(QString("abc")), 3, 0,
                 [](BindableObject* v) { static_cast<BindableString*>(v)->setValue(QString("replaced")); },
                 [](QWidget* w) { return QVariant(static_cast<QLineEdit*>(w)->text()); },
                 QVariant(QString("replaced"))},
        EditCase{"QSpinBox", [] { return new QSpinBox; },
                 [](Group& g) -> BindableObject* { return g.add<BindableInteger>("Setting"); },
                 SIGNAL(valueChanged(int)), SIGNAL(valueChanged(int)),
                 [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }, QVariant(1), 1, 1,
                 [](BindableObject* v) { static_cast<BindableInteger*>(v)->setValue(42); },
                 [](QWidget* w) { return QVariant(static_cast<QSpinBox*>(w)->value()); }, QVariant(42)},
        EditCase{"QComboBox",
                 [] {
                     auto* combo = new QComboBox;
                     // Filling the empty list already moves the index from -1 to 0. That happens
                     // before the spies exist, so only the two key presses, 0 to 1 and 1 to 2, are
                     // counted.
                     combo->addItems({"first", "second", "third"});
                     return combo;
                 },
                 [](Group& g) -> BindableObject* { return g.add<BindableInteger>("Setting"); },
                 SIGNAL(currentIndexChanged(int)), SIGNAL(valueChanged(int)),
                 [](QWidget* w) {
                     QTest::keyClick(w, Qt::Key_Down);
                     QTest::keyClick(w, Qt::Key_Down); // the third entry
                 },
                 QVariant(2), 2, 2, [](BindableObject* v) { static_cast<BindableInteger*>(v)->setValue(1); },
                 [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentIndex()); },
                 QVariant(1)},
        EditCase{"QTimeEdit", [] { return new QTimeEdit(QTime(10, 0)); },
                 [](Group& g) -> BindableObject* { return g.add<BindableTime>("Setting"); },
                 SIGNAL(timeChanged(QTime)), SIGNAL(valueChanged(QTime)),
                 [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }, QVariant(QTime(11, 0)), 1, 1,
                 [](BindableObject* v) { static_cast<BindableTime*>(v)->setValue(QTime(8, 30)); },
                 [](QWidget* w) { return QVariant(static_cast<QTimeEdit*>(w)->time()); },
                 QVariant(QTime(8, 30))}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(GuiBinding, ALabelOnlyShowsItsValue) {
    Group group;
    auto* value = group.add<BindableString>("Setting");
    QLabel label("design text");
    GuiBinding().bind(&label, &group, "Setting");
    // A text set on the label must not travel back. The value is still empty afterwards, which
    // also shows that bind did not store the design text in it.
    label.setText("typed elsewhere");
    EXPECT_EQ(value->value(), QString());
    value->setValue(QString("shown"));
    EXPECT_EQ(label.text(), "shown");
}

TEST(GuiBinding, CopiesNoCurrentValueIntoTheWidget) {
    Group group;
    auto* value = group.add<BindableBool>("Setting");
    // Set before bind, so no change follows that could reach the box. It stays unchecked although
    // the value is true; only later changes are passed on.
    value->setValue(true);
    QCheckBox box("box");
    GuiBinding().bind(&box, &group, "Setting");
    EXPECT_FALSE(box.isChecked());
}

TEST(GuiBinding, BindsADeclaredPropertyOfASettingsGroup) {
    ConnectionSettings settings;
    QLineEdit edit;
    GuiBinding().bind(&edit, &settings, "AddressProxyServer");
    QTest::keyClicks(&edit, "proxy");
    // Reads the value back through the same property name that bind was given, here on a real
    // settings group instead of the test's own.
    EXPECT_EQ(settings.property("AddressProxyServer").value<BindableString*>()->value(), "proxy");
}

// Q_OBJECT gives the class a meta-object of its own; without it, metaObject() would report QLabel
// and the test would not have a distinct class to offer. It is also why the .moc file is included
// at the end.
class LabelSubclass : public QLabel {
    Q_OBJECT
};

TEST(GuiBinding, LeavesASubclassAndOtherClassesUnbound) {
    Group group;
    auto* value = group.add<BindableString>("Setting");
    LabelSubclass label;
    QSlider slider;
    EXPECT_NO_THROW(GuiBinding().bind(&label, &group, "Setting"));
    // The property does not exist, yet nothing is thrown: for a class that is not bound, a bad
    // property is no error. The check box below gets an exception for the same name.
    EXPECT_NO_THROW(GuiBinding().bind(&slider, &group, "Missing"));
    value->setValue(QString("not shown"));
    EXPECT_EQ(label.text(), QString());
}

TEST(GuiBinding, RefusesAPropertyWithoutTheExpectedValue) {
    Group group;
    group.add<BindableString>("Text");
    group.setProperty("Plain", 5);
    QCheckBox box;
    // Four ways to miss: a declared property holding a plain string, no property at all, a dynamic
    // property holding an int, and a bindable value of the wrong kind, as a check box needs a
    // BindableBool.
    for (const char* property : {"objectName", "Missing", "Plain", "Text"}) {
        try {
            GuiBinding().bind(&box, &group, property);
            // Reached only if bind returned normally. It does not stop the loop, so the remaining
            // properties are still tried.
            ADD_FAILURE() << property;
        } catch (const ArgumentException& error) {
            EXPECT_STREQ(error.what(), "dataObject") << property;
        }
    }
}

} // namespace

#include "guibinding_test.moc"
