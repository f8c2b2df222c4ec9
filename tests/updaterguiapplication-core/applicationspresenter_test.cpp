// The product dialog's presenter with the real view, binding, model, catalogue and string tables: its
// null arguments, the Start-button state, a run showing the model's choice, Cancel, OK and Apply, the
// Apply button following the difference, select-all, an element name used twice, the rebuild after a
// delivered catalogue, and screenshots of the dialog as the user sees it.
#include "productboxfit.h"
#include "productcatalogue.h"
#include "screenshot.h"

#include "application/guiresources.h"
#include "presenter/applicationspresenter.h"
#include "view/applicationsview.h"
#include "view/pageswitchbutton.h"

#include "settings/bindableinteger.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace product_test;

// Holds one program folder and one set of real objects for each test. Tests call construct()
// first, then act on the open dialog through runDialog() and compare the model in `products`
// afterwards.
class ApplicationsPresenterTest : public ::testing::Test {
protected:
    ApplicationsPresenterTest() = default;
    // Lets a derived fixture choose the other kind of folder. The choice has to be made here,
    // since `products` is built from the folder before SetUp() runs.
    explicit ApplicationsPresenterTest(ProductFolder::Delivered delivered)
        : folder(delivered) {}

    void SetUp() override { registerGuiResources(); }

    /// Resolves the presenter and, as the main window's first showing does, translates the views.
    void construct() {
        // The presenter is resolved first, so that the view exists and is listening when
        // languageChanged() is emitted. In the other order the captions checked by the tests would
        // stay empty.
        presenter = products.resolvePresenter();
        products.localization->languageChanged();
    }

    // The view is not handed out by the presenter, so it is looked up among the application's
    // top-level widgets. The first match counts, and the result is null before a view has been
    // made.
    static ApplicationsView* view() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<ApplicationsView*>(widget))
                return found;
        }
        return nullptr;
    }
    // The registry holds one box for each element name, the one made last. Passing a group's key
    // searches inside that group's widget instead, which is how a box hidden by a later one of the
    // same name is reached. The group key must be registered, because its widget is used without a
    // null check.
    static QCheckBox* box(const QString& element, const QString& groupKey = QString()) {
        if (!groupKey.isEmpty())
            return view()->registeredWidgets().value(groupKey)->findChild<QCheckBox*>(element);
        return qobject_cast<QCheckBox*>(view()->registeredWidgets().value(element));
    }
    static PageSwitchButton* button(const QString& page) {
        return qobject_cast<PageSwitchButton*>(view()->registeredWidgets().value(page + "_button"));
    }

    /// run() with `inside` acting while the dialog is open; `inside` ends the dialog (for example
    /// through a click of OK or Cancel). Queued work of the dialog runs before each step.
    void runDialog(const std::function<void(ApplicationsView*)>& inside) {
        // Shows that the step really ran: if run() came back without an event loop, the
        // expectations inside `inside` would be skipped unnoticed.
        bool ran = false;
        // Posted before run(), which blocks until the dialog closes; the timer then fires in the
        // dialog's own event loop. Capturing locals by reference works because they outlive that
        // loop.
        QTimer::singleShot(0, view(), [&] {
            QCoreApplication::processEvents();
            ran = true;
            inside(view());
        });
        presenter->run();
        EXPECT_TRUE(ran);
        // Each step has to end the dialog itself. One that leaves it open never gets past run() to
        // this check.
        EXPECT_FALSE(view()->isVisible());
    }

    static void settle() { QCoreApplication::processEvents(); }

    // Declared before `products`, which is built from it, so the folder also outlives the objects
    // that use it.
    ProductFolder folder;
    ProductContainer products{folder};
    // Null until construct() has run, so a test that uses the presenter must call that first.
    ApplicationsPresenter* presenter = nullptr;
};

TEST_F(ApplicationsPresenterTest, NamesTheFirstNullArgument) {
    ApplicationsView dialog(products.localization);
    GuiBinding binding;
    // The first `firstNull` arguments are valid and the rest null: with 1 the dialog is given and
    // the model is the first null, with 3 only the last argument is null. Giving more than one
    // null shows that the arguments are checked in order.
    expectTheFirstNullArgumentNamed([&](int firstNull) {
        ApplicationsPresenter failing(firstNull > 0 ? &dialog : nullptr,
                                      firstNull > 1 ? products.model : nullptr,
                                      firstNull > 2 ? &binding : nullptr, nullptr);
    });
}

TEST_F(ApplicationsPresenterTest, ConstructionFillsAModalDialogFromTheCatalogue) {
    construct();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isModal());
    for (const Page& page : cataloguePages())
        EXPECT_NE(button(page.name), nullptr) << qPrintable(page.name);
    EXPECT_NE(box("Seven7"), nullptr);
    // Building the presenter fills the dialog but does not open it; only run() does.
    EXPECT_FALSE(view()->isVisible());
}

struct StartButtonCase {
    const char* name;
    QVariant value; // stored as DeskSolo's choice; none chosen when invalid
    bool enabled;
};

TEST_F(ApplicationsPresenterTest, PublishesWhetherAProductIsChosen) {
    construct();
    QSignalSpy enabled(presenter, &ApplicationsPresenter::changedStartButtonEnabled);
    // The stored value is a QVariant, so its conversion to bool decides: the text "true" converts
    // to true, while a list of two strings has no conversion and counts as not chosen.
    for (const StartButtonCase& startCase :
         {StartButtonCase{"none", QVariant(), false}, StartButtonCase{"one", QVariant(true), true},
          StartButtonCase{"text", QVariant(QStringLiteral("true")), true},
          StartButtonCase{"unconvertible", QVariant(QStringList{"a", "b"}), false}}) {
        SCOPED_TRACE(startCase.name);
        // The cases share one model, so each starts with every entry cleared. The case "none" then
        // has nothing more to store.
        for (const auto& entry : products.model->componentSettings()->components())
            entry->selected.setValue(false);
        if (startCase.value.isValid())
            products.model->componentSettings()->components().first()->selected.setValue(startCase.value);
        // Cleared after the model has been prepared, so that the single signal expected next comes
        // from the explicit call alone.
        enabled.clear();
        presenter->updateStartButtonEnabled();
        ASSERT_EQ(enabled.count(), 1);
        EXPECT_EQ(enabled.at(0).at(0).toBool(), startCase.enabled);
    }
}

TEST_F(ApplicationsPresenterTest, ARunShowsTheModelsChoiceAndCancelLeavesTheModel) {
    construct();
    products.choose("DeskAlpha", true);
    products.choose("MailRelay", true);
    QSignalSpy changed(presenter, &ApplicationsPresenter::changedComponentsList);
    runDialog([](ApplicationsView* dialog) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(box("DeskAlpha")->isChecked());
        EXPECT_FALSE(box("DeskBeta")->isChecked());
        EXPECT_TRUE(box("MailRelay")->isChecked());
        // DeskAlpha is the one product chosen on this page and MailRelay the one on the servers'
        // page, which gives the counts 1, 1 and 0.
        EXPECT_EQ(button("Desktops")->text(), "Desktops (1)");
        EXPECT_EQ(button("Servers")->text(), "Servers (1)");
        EXPECT_EQ(button("Archive")->text(), "Archive (0)");
        EXPECT_FALSE(dialog->registeredWidgets().value("DesktopsArea")->isHidden());
        // The button of the page shown is disabled, which marks it as the current one.
        EXPECT_FALSE(button("Desktops")->isEnabled());
        EXPECT_FALSE(dialog->ui.Apply->isEnabled());
        // Leaves the boxes as the exact opposite of the model for these two products, so a Cancel
        // that copied anything would show in both checks below.
        box("DeskBeta")->click();
        box("DeskAlpha")->click();
        dialog->ui.Cancel->click();
    });
    EXPECT_FALSE(products.chosen("DeskBeta"));
    EXPECT_TRUE(products.chosen("DeskAlpha"));
    EXPECT_EQ(changed.count(), 0);

    // The second run shows that the abandoned clicks are gone from the dialog too: the boxes are
    // set from the model again at each opening.
    runDialog([](ApplicationsView* dialog) {
        EXPECT_TRUE(box("DeskAlpha")->isChecked());
        EXPECT_FALSE(box("DeskBeta")->isChecked());
        dialog->reject(); // the window's close button
    });
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ApplicationsPresenterTest, OkCopiesTheChoiceIntoTheModelAndAnnouncesItEvenUnchanged) {
    construct();
    QSignalSpy changed(presenter, &ApplicationsPresenter::changedComponentsList);
    QSignalSpy enabled(presenter, &ApplicationsPresenter::changedStartButtonEnabled);
    // No box is touched, yet OK still announces the list once and publishes the Start-button
    // state, here false as nothing is chosen.
    runDialog([](ApplicationsView* dialog) { dialog->ui.Ok->click(); });
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());

    runDialog([](ApplicationsView* dialog) {
        box("Quad2")->click();
        dialog->ui.Ok->click();
    });
    EXPECT_TRUE(products.chosen("Quad2"));
    EXPECT_EQ(changed.count(), 2);
    // Takes the newest signal, since the spy still holds the one from the first run.
    EXPECT_TRUE(enabled.last().at(0).toBool());
}

TEST_F(ApplicationsPresenterTest, ApplyFollowsTheDifferenceAndCopiesWithoutClosing) {
    construct();
    QSignalSpy changed(presenter, &ApplicationsPresenter::changedComponentsList);
    runDialog([&](ApplicationsView* dialog) {
        // The first click makes a difference to the model and the second takes it back, so Apply
        // goes on and off again. settle() lets queued updates arrive before each check.
        box("DeskBeta")->click();
        settle();
        EXPECT_TRUE(dialog->ui.Apply->isEnabled());
        box("DeskBeta")->click();
        settle();
        EXPECT_FALSE(dialog->ui.Apply->isEnabled());
        box("DeskBeta")->click();
        settle();
        dialog->ui.Apply->click();
        EXPECT_TRUE(dialog->isVisible());
        // Read without settle(): Apply is already disabled when its click returns.
        EXPECT_FALSE(dialog->ui.Apply->isEnabled());
        EXPECT_TRUE(products.chosen("DeskBeta"));
        EXPECT_EQ(changed.count(), 1);
        // Makes a new difference after Apply. Cancel then drops only this one: DeskBeta stays
        // chosen from the applied state, and Seven7, ticked by select-all, does not reach the
        // model.
        dialog->ui.SelectAll->click();
        settle();
        EXPECT_TRUE(dialog->ui.Apply->isEnabled());
        dialog->ui.Cancel->click();
    });
    EXPECT_TRUE(products.chosen("DeskBeta"));
    EXPECT_FALSE(products.chosen("Seven7"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ApplicationsPresenterTest, SelectAllChoosesEveryProductOfThePageShown) {
    construct();
    runDialog([](ApplicationsView* dialog) {
        dialog->ui.SelectAll->click();
        dialog->ui.Ok->click();
    });
    const QList<Page> pages = cataloguePages();
    for (const Group& group : pages.first().groups) {
        for (const Product& product : group.products) {
            if (product.name != "SharedAgent") { // the name used twice: the servers' box holds it
                EXPECT_TRUE(products.chosen(product.name)) << qPrintable(product.name);
            }
        }
    }
    // A product of a page that was not shown, so select-all must have left it alone.
    EXPECT_FALSE(products.chosen("MailRelay"));
}

// "SharedAgent" is on the first and the second page: the setting is the model's entry made last, and
// only the box registered last (the servers') is bound to it.
TEST_F(ApplicationsPresenterTest, AnElementNameUsedTwiceSharesOneSettingOfTheLastBox) {
    construct();
    runDialog([](ApplicationsView* dialog) {
        // This box can be ticked on screen, but it is not the one bound to the setting, so OK
        // leaves the model's entry false.
        box("SharedAgent", "Desktops_Trio")->click();
        dialog->ui.Ok->click();
    });
    EXPECT_FALSE(products.chosen("SharedAgent"));
    runDialog([](ApplicationsView* dialog) {
        box("SharedAgent", "Servers_Files")->click();
        dialog->ui.Ok->click();
    });
    EXPECT_TRUE(products.chosen("SharedAgent"));
}

TEST_F(ApplicationsPresenterTest, ADeliveredCatalogueRebuildsTheDialogAndSetsTheOperatingSystemBack) {
    construct();
    runDialog([](ApplicationsView* dialog) { dialog->ui.Ok->click(); }); // entries taken over
    // Moves the setting off 1, so that the 1 expected after the rebuild shows a reset and not an
    // untouched value.
    products.model->componentSettings()->ApplicationsOs()->setValue(2);

    QList<Page> delivered = {
        {"Fresh", "Fresh products", {{"New", {{"FreshOne", "Fresh One"}, {"FreshTwo", "Fresh Two"}}}}},
        {"Later", "Later products", {{"Next", {{"LaterOne", "Later One"}}}}}};
    ASSERT_TRUE(QDir().mkpath(folder.filePath("Bases")));
    writeFile(folder.filePath("Bases/updater.xml"), catalogueXml(delivered));
    writeFile(folder.filePath("Bases/locale_products.ini"), productTexts(delivered));
    // What the main presenter does on configVersionChanged().
    QObject::connect(products.configManager, &IUpdatableConfigManager::configVersionChanged, presenter, [&] {
        products.loadCatalogue();
        presenter->reloadAll();
    });
    QSignalSpy changed(presenter, &ApplicationsPresenter::changedComponentsList);
    ASSERT_TRUE(products.configManager->apply(folder.filePath("Bases/updater.xml"),
                                              folder.filePath("Bases/locale_products.ini")));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(products.model->componentSettings()->ApplicationsOs()->value(), 1);
    // The pages of the old catalogue must be gone from the registry, not merely joined by the new
    // ones.
    EXPECT_EQ(view()->registeredWidgets().value("Desktops_button"), nullptr);
    ASSERT_NE(button("Fresh"), nullptr);
    // Page numbers start again at 0 after the rebuild, so the first new page also takes the first
    // group icon.
    EXPECT_EQ(button("Fresh")->pageIndex(), 0);
    EXPECT_EQ(button("Fresh")->icon().pixmap(16).toImage(),
              QIcon(":/Icons/UPD_Images/Group1.png").pixmap(16).toImage());
    EXPECT_EQ(button("Fresh")->text(), "Fresh products (0)");
    EXPECT_EQ(view()->ui.Group_Name->text(), "Fresh page");
    EXPECT_EQ(view()->ui.ApplicationsOs->currentIndex(), 1);

    // Checks the binding of the rebuilt boxes in both directions: the model's choice ticks
    // FreshTwo, and a click on FreshOne reaches the model through OK.
    products.choose("FreshTwo", true);
    runDialog([](ApplicationsView* dialog) {
        EXPECT_TRUE(box("FreshTwo")->isChecked());
        box("FreshOne")->click();
        dialog->ui.Ok->click();
    });
    EXPECT_TRUE(products.chosen("FreshOne"));
    EXPECT_EQ(products.model->componentSettings()->ApplicationsOs()->value(), 1);
}

TEST_F(ApplicationsPresenterTest, Screenshots) {
    construct();
    // Four of these are on the first page. MailRelay is on the servers' page, which is thereby
    // partly chosen and gives select-all its middle state below.
    for (const char* product : {"DeskAlpha", "Quad2", "Quad3", "Seven4", "MailRelay"})
        products.choose(product, true);
    runDialog([](ApplicationsView* dialog) {
        const QPixmap first = saveScreenshot(dialog, "applications-first-page");
        EXPECT_EQ(first.size(), QSize(744, 540));

        button("Servers")->click();
        EXPECT_EQ(dialog->ui.SelectAll->checkState(), Qt::PartiallyChecked);
        saveScreenshot(dialog, "applications-select-all-partly");

        button("Elided")->click();
        // A caption too long for one line gives a button of 56 instead of 28, so this picture also
        // covers the two-line button.
        EXPECT_EQ(button("Gateways")->height(), 56);
        saveScreenshot(dialog, "applications-elided-names");
        dialog->ui.Cancel->click();
    });
}

// The delivered catalogue as the user meets it (the names from the products table, "Harborline Endpoint
// 11" among them): on every page every name is whole in its box or cut with an ellipsis.
class DeliveredProductsTest : public ApplicationsPresenterTest {
protected:
    DeliveredProductsTest()
        : ApplicationsPresenterTest(ProductFolder::Delivered{}) {}
};

TEST_F(DeliveredProductsTest, EveryNameIsWholeInItsBoxOrCutWithAnEllipsis) {
    construct();
    // Counts the boxes looked at, so the test cannot pass on a catalogue that gave no boxes at
    // all.
    int checked = 0;
    runDialog([&](ApplicationsView* dialog) {
        // The page names are read from the registered buttons, because cataloguePages() describes
        // the test catalogue and not the delivered one.
        QStringList pages;
        for (QWidget* widget : dialog->registeredWidgets())
            if (auto* page = qobject_cast<PageSwitchButton*>(widget))
                pages.append(page->pageName());
        ASSERT_FALSE(pages.isEmpty());
        for (const QString& page : pages) {
            // A page is brought to the front before its boxes are measured, since
            // productBoxFault() is asked about each box as the user sees it.
            button(page)->click();
            settle();
            for (QCheckBox* product :
                 dialog->registeredWidgets().value(page + "Area")->findChildren<QCheckBox*>()) {
                // An empty text means that no fault was found; otherwise the text itself appears
                // in the failure message.
                EXPECT_EQ(productBoxFault(product).toStdString(), "")
                    << qPrintable(page + ": " + product->toolTip());
                ++checked;
            }
            saveScreenshot(dialog, "applications-delivered-" + page.toLower());
        }
        dialog->ui.Cancel->click();
    });
    EXPECT_GT(checked, 0);
    const QCheckBox* endpoint = box("HarborlineEndpoint");
    ASSERT_NE(endpoint, nullptr);
    // The tool tip is compared because it keeps the whole name even where the text of the box has
    // been cut.
    EXPECT_EQ(endpoint->toolTip(), "Harborline Endpoint 11");
}

} // namespace
