// The view mixin: the do-nothing defaults, the registry, retranslation from the string tables by the
// exact widget class, the help links (taken through QDesktopServices' URL handler), and dialogs that
// rethrow an exception kept during their exec.
#include "application/pendingexception.h"
#include "urlcatcher.h"
#include "view/view.h"

#include "localization/localizationmanager.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A window that registers from outside, like the main window and the product dialog.
class TestView : public QWidget, public View {
public:
    // Inserting under a key already present replaces its widget, so the last registration wins.
    // The registry holds plain pointers and takes no ownership of the widgets.
    void registerWidget(QWidget* widget, QString key) override { registry.insert(key, widget); }
};

// A view that keeps every default.
class PlainView : public QWidget, public View {};

// Q_OBJECT gives the subclass a class name of its own in its meta-object. Without it the
// meta-object would still report QPushButton, and the exact-class case in the retranslation test
// would no longer be exercised. The macro is also why view_test.moc is included at the end.
class PushButtonSubclass : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

TEST(View, DefaultsDoNothing) {
    PlainView view;
    // The label is declared after its parent, so it is destroyed first and detaches itself. In the
    // reverse order the view would try to delete an object on the stack.
    QLabel label("kept", &view);
    view.registerWidget(&label, "Key");
    EXPECT_TRUE(view.registeredWidgets().isEmpty());
    EXPECT_EQ(view.executeView(), 1);
    EXPECT_EQ(view.reportSizeText(), QString());
    view.setReportText("text");
    view.setShedulerTime(QTime(10, 0));
    view.setLanguagesList({"en", "de"});
    view.showView();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(label.text(), "kept");
}

TEST(View, RegistryReplacesAKeyAndIsClearedWithoutTouchingWidgets) {
    TestView view;
    QLabel first("first", &view);
    QLabel second("second", &view);
    view.registerWidget(&first, "Key");
    view.registerWidget(&second, "Key");
    EXPECT_EQ(view.registeredWidgets().value("Key"), &second);
    // A lookup of an unknown key yields a null pointer, so callers must check before using the
    // result.
    EXPECT_EQ(view.registeredWidgets().value("Absent"), nullptr);
    view.clearView();
    EXPECT_TRUE(view.registeredWidgets().isEmpty());
    EXPECT_EQ(second.text(), "second");
}

class Retranslation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Only this table is written. The other two paths given to the manager name files that do
        // not exist in the fresh temporary folder.
        QFile table(folder.filePath("locale_ui.ini"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("Localization=en\n"
                    "Label=A label text that is rather long\nCheck=Check text\nPush=Push text\n"
                    "Radio=Radio text\nGroup=Group text\nEdit=Edit text\nSubclass=Subclass text\n"
                    "Empty=\nContext:Absent=Only with a context\n");
        // Closing flushes the buffered text, so the table is complete on disk before the manager
        // is given its path.
        table.close();
        manager = std::make_unique<LocalizationManager>(LocalizationManagerParameters{
            folder.filePath("locale_ui.ini"), folder.filePath("none.ini"), folder.filePath("none2.ini")});
    }

    // Members are destroyed in reverse order, so the manager goes before the folder is removed
    // from disk.
    QTemporaryDir folder;
    std::unique_ptr<LocalizationManager> manager;
};

TEST_F(Retranslation, SetsTextsByExactClassAndLeavesTheRestAsTheyAre) {
    TestView view;
    auto* label = new QLabel("label", &view);
    auto* check = new QCheckBox("check", &view);
    auto* push = new QPushButton("push", &view);
    auto* radio = new QRadioButton("radio", &view);
    auto* group = new QGroupBox("group", &view);
    auto* edit = new QLineEdit("edit", &view);
    auto* subclass = new PushButtonSubclass("subclass", &view);
    auto* empty = new QLabel("empty", &view);
    auto* absent = new QLabel("absent", &view);
    // Each key matches a line of the table except "Absent", which the table holds only behind the
    // "Context:" prefix.
    const QList<QPair<QString, QWidget*>> widgets = {
        {"Label", label}, {"Check", check},       {"Push", push},   {"Radio", radio},   {"Group", group},
        {"Edit", edit},   {"Subclass", subclass}, {"Empty", empty}, {"Absent", absent},
    };
    for (const auto& entry : widgets)
        view.registerWidget(entry.second, entry.first);

    view.retranslate(manager.get());

    EXPECT_EQ(label->text(), "A label text that is rather long");
    // The long text has a wider size hint than "label", so a resize done before the text was set
    // would fail here.
    EXPECT_EQ(label->size(), label->sizeHint()); // resized to its new text at once
    EXPECT_EQ(check->text(), "Check text");
    EXPECT_EQ(push->text(), "Push text");
    EXPECT_EQ(radio->text(), "Radio text");
    EXPECT_EQ(group->title(), "Group text");
    EXPECT_EQ(edit->text(), "edit");         // not a class that takes texts
    EXPECT_EQ(subclass->text(), "subclass"); // a subclass matches no class name
    EXPECT_EQ(empty->text(), "empty");       // an empty text leaves the widget
    EXPECT_EQ(absent->text(), "absent");     // the raw text has no fallback
}

TEST_F(Retranslation, StopsAfterClearViewAndDoesNothingWithoutWidgets) {
    TestView view;
    auto* push = new QPushButton("push", &view);
    // "Push" has a text in the table, so an unchanged button shows that clearing the registry is
    // what stopped the retranslation.
    view.registerWidget(push, "Push");
    view.clearView();
    view.retranslate(manager.get());
    EXPECT_EQ(push->text(), "push");
}

// One row of the help link test: the language as UTF-8 bytes, the topic, and the whole expected
// address in percent-encoded form.
struct HelpCase {
    const char* language;
    const char* topic;
    const char* address;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a parameter;
// otherwise it would dump the bytes of the struct.
void PrintTo(const HelpCase& helpCase, std::ostream* out) {
    *out << '"' << helpCase.language << "\" " << helpCase.topic;
}

class HelpLink : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpLink, OpensTheHelpAddressWithTheLanguageInsideItsQueryItem) {
    UrlCatcher catcher;
    // Qt calls the handler by slot name, so "open" must stay a slot of UrlCatcher. While it is
    // set, https addresses go to the catcher and no browser starts.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    const QString language = QString::fromUtf8(GetParam().language);
    View::openHelpLink(language, GetParam().topic);
    // The handler is global to the process, so it is removed before the assertions: a failing
    // ASSERT_EQ returns at once, and the catcher dies with this function.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.first();
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), GetParam().address);
    const QUrlQuery query(url);
    // Decoding must give back the exact input. For "a&link=x#y z" a bare & would end the hl item
    // after "a" and a bare # would start the fragment, hence %26, %3D, %23 and %20 in the expected
    // address.
    EXPECT_EQ(query.queryItemValue("hl", QUrl::FullyDecoded), language);
    EXPECT_EQ(query.queryItemValue("link", QUrl::FullyDecoded), GetParam().topic);
}

// The rows cover plain languages, an empty one that still keeps its "hl=" item, reserved
// characters, a plus sign that must become %2B because it is often read as a space, and a two-byte
// UTF-8 letter that becomes %C3%A4.
INSTANTIATE_TEST_SUITE_P(
    Languages, HelpLink,
    ::testing::Values(
        HelpCase{"en", "kb", "https://help.example.com/?hl=en&link=kb&pid=trp&version=4.1.0.474"},
        HelpCase{"", "kb", "https://help.example.com/?hl=&link=kb&pid=trp&version=4.1.0.474"},
        HelpCase{"ru", "new_version",
                 "https://help.example.com/?hl=ru&link=new_version&pid=trp&version=4.1.0.474"},
        HelpCase{"de", "forum", "https://help.example.com/?hl=de&link=forum&pid=trp&version=4.1.0.474"},
        HelpCase{"a&link=x#y z", "kb",
                 "https://help.example.com/?hl=a%26link%3Dx%23y%20z&link=kb&pid=trp&version=4.1.0.474"},
        HelpCase{"x+y", "kb", "https://help.example.com/?hl=x%2By&link=kb&pid=trp&version=4.1.0.474"},
        HelpCase{"\xc3\xa4", "kb", "https://help.example.com/?hl=%C3%A4&link=kb&pid=trp&version=4.1.0.474"}));

TEST(View, ExecuteDialogRethrowsAnExceptionKeptDuringTheDialog) {
    QDialog dialog;
    // A zero timer fires only once an event loop runs, which here is the one inside executeDialog,
    // so the exception is kept while the dialog is executing.
    QTimer::singleShot(0, &dialog, [&dialog] {
        keepPendingException(std::make_exception_ptr(std::runtime_error("kept")));
        dialog.hide(); // as the application does for an exception before its main loop
    });
    try {
        View::executeDialog(&dialog);
        // Reached only if executeDialog returns normally; it records a failure and lets the rest
        // of the test run.
        ADD_FAILURE() << "nothing rethrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "kept");
    }
    // The rethrow must also empty the store, or the next executeDialog would throw the same
    // exception again.
    EXPECT_FALSE(hasPendingException());

    // The same dialog runs a second time with nothing pending, and the code passed to done() comes
    // back as the result.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(7); });
    EXPECT_EQ(View::executeDialog(&dialog), 7);
}

} // namespace

#include "view_test.moc"
