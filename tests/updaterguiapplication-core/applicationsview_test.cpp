// The product dialog's view: the form as designed, its buttons and connections, the pages, groups and
// boxes made at run time (names, keys, properties, geometry, elision, icons), the left column's layout
// by caption, page switching, select-all from each state, the counts through a language change,
// clearing, pages of the same name and the operating-system list.
#include "productboxfit.h"
#include "productcatalogue.h"

#include "application/guiresources.h"
#include "view/applicationsview.h"
#include "view/pageswitchbutton.h"

#include "common/runtimeinitializationexception.h"
#include "localization/localizationmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace product_test;

// Gives each test an empty view with its own string tables. Tests fill it with fillView() and call
// languageChanged() or refreshPages() themselves, because captions, counts and the page shown each
// depend on one of those steps.
class ApplicationsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGuiResources();
        // Created before the view, whose constructor connects to it and throws when it is given
        // null.
        localization = std::make_unique<LocalizationManager>(folder.tables());
        view = std::make_unique<ApplicationsView>(localization.get());
    }

    // Gives null both for an unknown key and for a widget of another type, so an ASSERT_NE on the
    // result checks the two together.
    template <class T = QWidget>
    T* registered(const QString& key) const {
        return qobject_cast<T*>(view->registeredWidgets().value(key));
    }
    QCheckBox* box(const QString& element) const { return registered<QCheckBox>(element); }
    PageSwitchButton* button(const QString& page) const {
        return registered<PageSwitchButton>(page + "_button");
    }
    QScrollArea* area(const QString& page) const { return registered<QScrollArea>(page + "Area"); }

    // Returns a page's boxes in catalogue order, which the select-all tests use to tick the first
    // few. Each box is looked up in its group's widget, not in the registry: "SharedAgent" on the
    // first page would otherwise give the servers' box.
    QList<QCheckBox*> boxesOf(const QString& page) const {
        QList<QCheckBox*> boxes;
        for (const Page& p : cataloguePages()) {
            if (p.name != page)
                continue;
            for (const Group& group : p.groups) {
                QWidget* list = registered(page + "_" + group.name);
                for (const Product& product : group.products)
                    boxes.append(list->findChild<QCheckBox*>(product.name, Qt::FindDirectChildrenOnly));
            }
        }
        return boxes;
    }

    ProductFolder folder;
    // Declared before the view, so that it is destroyed after it.
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<ApplicationsView> view;
};

// One designed widget of the form. An empty geometry stands for a widget placed by a layout, whose
// rectangle is not compared.
struct FormWidget {
    const char* name;
    const char* className;
    const char* parent;
    QRect geometry;
};

const FormWidget formWidgets[] = {
    {"widget", "QWidget", "ApplicationClass", QRect(238, 30, 511, 481)},
    {"widgetForBorder", "QWidget", "widget", QRect(18, 40, 471, 431)},
    {"frame_header", "QFrame", "widgetForBorder", QRect(0, 0, 471, 21)},
    {"SelectAll", "QCheckBox", "frame_header", QRect(17, 0, 130, 20)},
    {"SampleArea", "QScrollArea", "widget", QRect(23, 62, 464, 407)},
    {"ApplicationsOs", "QComboBox", "widget", QRect(348, 9, 141, 22)},
    {"LeftColumn", "QWidget", "ApplicationClass", QRect(0, 30, 241, 481)},
    {"SamplePageButton", "QPushButton", "LeftColumn", QRect(10, 40, 220, 28)},
    {"GroupApplicationName", "QLabel", "LeftColumn", QRect(13, 10, 191, 20)},
    {"Header", "QWidget", "ApplicationClass", QRect(0, -2, 751, 32)},
    {"ApplicationHeaderWindowName", "QLabel", "Header", QRect(14, 6, 401, 20)},
    {"footer", "QWidget", "ApplicationClass", QRect(0, 508, 751, 32)},
    {"layoutWidget", "QWidget", "footer", QRect(310, 2, 434, 30)},
    {"Ok", "QPushButton", "layoutWidget", QRect()},
    {"Cancel", "QPushButton", "layoutWidget", QRect()},
    {"Apply", "QPushButton", "layoutWidget", QRect()},
    {"Group_Name", "QLabel", "ApplicationClass", QRect(260, 38, 465, 24)},
    {"line", "QFrame", "ApplicationClass", QRect(238, 30, 1, 479)},
};

TEST_F(ApplicationsViewTest, FormHasTheDesignedWidgetsParentsGeometryAndStates) {
    EXPECT_EQ(view->objectName(), "ApplicationClass");
    for (const FormWidget& expected : formWidgets) {
        SCOPED_TRACE(expected.name);
        auto* found = view->findChild<QWidget*>(QString::fromLatin1(expected.name));
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->metaObject()->className(), expected.className);
        EXPECT_EQ(found->parentWidget()->objectName(), expected.parent);
        if (!expected.geometry.isNull()) {
            EXPECT_EQ(found->geometry(), expected.geometry);
        }
    }
    // Two steps up, because a QScrollArea puts its contents into a viewport widget of its own.
    EXPECT_EQ(view->ui.scrollAreaWidgetContents->parentWidget()->parentWidget(), view->ui.SampleArea);

    // Raised in this order, so each lies over the ones before it.
    const QObjectList children = view->children();
    int previous = -1;
    for (QWidget* raised :
         {static_cast<QWidget*>(view->ui.LeftColumn), view->ui.widget, view->ui.Header, view->ui.footer,
          static_cast<QWidget*>(view->ui.Group_Name), static_cast<QWidget*>(view->ui.line)}) {
        EXPECT_GT(children.indexOf(raised), previous) << qPrintable(raised->objectName());
        previous = children.indexOf(raised);
    }

    EXPECT_EQ(view->size(), QSize(744, 540));
    EXPECT_EQ(view->minimumSize(), QSize(744, 540));
    EXPECT_EQ(view->maximumSize(), QSize(744, 540));
    EXPECT_FALSE(view->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(view->windowIcon().isNull());
    // The sample area and sample button stay hidden; the pages made at run time take over the
    // sample area's geometry, which is checked further down.
    EXPECT_TRUE(view->ui.SampleArea->isHidden());
    EXPECT_TRUE(view->ui.SamplePageButton->isHidden());
    // Hidden, but still registered and filled at a language change, so its index keeps working as
    // a setting.
    EXPECT_TRUE(view->ui.ApplicationsOs->isHidden());
    EXPECT_TRUE(view->ui.SelectAll->isTristate());
    EXPECT_TRUE(view->ui.Apply->isDefault());
    EXPECT_FALSE(view->ui.Ok->isDefault());
    EXPECT_FALSE(view->ui.Cancel->isDefault());
    // These seven are the form's own entries. clearView() must come back to exactly this number.
    EXPECT_EQ(view->registeredWidgets().keys(),
              QStringList({"ApplicationHeaderWindowName", "ApplicationsOs", "Apply", "Cancel",
                           "GroupApplicationName", "Ok", "SelectAll"}));
}

TEST_F(ApplicationsViewTest, OkAndApplySignalApplyAndCancelRejects) {
    QSignalSpy apply(view.get(), &ApplicationsView::apply);
    QSignalSpy accepted(view.get(), &QDialog::accepted);
    QSignalSpy rejected(view.get(), &QDialog::rejected);

    // click() does nothing on a disabled button, so Apply is enabled first.
    view->enableApplyButton();
    view->ui.Apply->click();
    EXPECT_EQ(apply.count(), 1);
    // Apply switches itself off with the click and leaves the dialog open, hence neither accepted
    // nor rejected has been emitted.
    EXPECT_FALSE(view->ui.Apply->isEnabled());
    EXPECT_EQ(accepted.count() + rejected.count(), 0);

    view->ui.Cancel->click();
    EXPECT_EQ(apply.count(), 1);
    EXPECT_EQ(rejected.count(), 1);

    view->ui.Ok->click();
    // OK does what Apply does and then accepts: the second apply signal comes from it, while
    // Cancel added none.
    EXPECT_EQ(apply.count(), 2);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(ApplicationsViewTest, ExecuteViewStartsWithApplyDisabledAndGivesTheDialogsResult) {
    for (QPushButton* closing : {view->ui.Ok, view->ui.Cancel}) {
        // Enabled beforehand, so the disabled state seen inside shows that executeView() resets it
        // at each start.
        view->enableApplyButton();
        // Starts as true, so the test also fails if the timer's step never ran.
        bool applyEnabled = true;
        // Queued before executeView(), which blocks in the dialog's event loop until `closing` is
        // clicked there.
        QTimer::singleShot(0, view.get(), [&] {
            applyEnabled = view->ui.Apply->isEnabled();
            closing->click();
        });
        EXPECT_EQ(view->executeView(), closing == view->ui.Ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(applyEnabled);
    }
}

// A plain TEST, because the fixture would first build a working view. With a null manager there is
// nothing to connect to, and the constructor reports that by an exception instead of leaving a
// view that is never translated.
TEST(ApplicationsViewConstruction, FailsWhenItsSignalsCannotBeConnected) {
    try {
        ApplicationsView view(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeInitializationException& error) {
        EXPECT_STREQ(error.what(), "View signals initialize failed");
    }
}

TEST_F(ApplicationsViewTest, MakesPagesGroupsAndBoxesUnderTheirNamesAndKeys) {
    // Filled without a language change, so the captions are still empty and the buttons stand at
    // their first, even spacing.
    fillView(*view);
    const QList<Page> pages = cataloguePages();
    for (int index = 0; index < pages.size(); ++index) {
        const Page& page = pages[index];
        SCOPED_TRACE(page.name.toStdString());
        PageSwitchButton* pageButton = button(page.name);
        ASSERT_NE(pageButton, nullptr);
        EXPECT_EQ(pageButton->objectName(), page.name);
        EXPECT_EQ(pageButton->parentWidget(), view->ui.LeftColumn);
        EXPECT_EQ(pageButton->pageName(), page.name);
        EXPECT_EQ(pageButton->pageIndex(), index);
        EXPECT_EQ(pageButton->caption(), QString());
        EXPECT_EQ(pageButton->checkedCount(), 0);
        EXPECT_EQ(pageButton->text(), QString());
        // Before the captions are known every button is 30 high and 30 below the last: index 0 at
        // y 40, index 2 at y 100. The next language change lays them out again by their captions.
        EXPECT_EQ(pageButton->geometry(), QRect(10, 40 + 30 * index, 220, 30));

        QScrollArea* pageArea = area(page.name);
        ASSERT_NE(pageArea, nullptr);
        EXPECT_EQ(pageArea->objectName(), page.name + "Area");
        EXPECT_EQ(pageArea->parentWidget(), view->ui.widget);
        EXPECT_EQ(pageArea->geometry(), view->ui.SampleArea->geometry());
        EXPECT_EQ(pageArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(pageArea->property("groupCount").toInt(), page.groups.size());

        // The groups are stacked without gaps from y 1, and each one starts where the one before
        // ended.
        int bottom = 1;
        for (const Group& group : page.groups) {
            const QString key = page.name + "_" + group.name;
            QWidget* list = registered(key);
            ASSERT_NE(list, nullptr) << qPrintable(key);
            EXPECT_EQ(list->objectName(), key);
            EXPECT_EQ(list->parentWidget(), pageArea->widget());
            EXPECT_EQ(list->property("elementsCount").toInt(), group.products.size());
            // Three boxes to a row, rounded up. Seven products give (7 + 2) / 3 = 3 rows and a
            // height of 27 + 24 * 3 = 99; three products give one row and 51.
            const int rows = (group.products.size() + 2) / 3;
            EXPECT_EQ(list->geometry(), QRect(0, bottom, 460, 27 + 24 * rows)) << qPrintable(key);
            bottom += 27 + 24 * rows;

            auto* header = registered<QLabel>(key + "_Header");
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->objectName(), key + "_Header");
            EXPECT_EQ(header->parentWidget(), list);
            EXPECT_EQ(header->pos(), QPoint(3, 3));
            EXPECT_EQ(header->text(), group.name);
            EXPECT_EQ(header->minimumWidth(), 461);
            EXPECT_EQ(header->maximumWidth(), 490);
            for (const Product& product : group.products)
                EXPECT_NE(list->findChild<QCheckBox*>(product.name), nullptr) << qPrintable(product.name);
        }
        // The page keeps the running end of its groups as a property, and the contents are made
        // exactly that high, so the scroll range ends with the last group.
        EXPECT_EQ(pageArea->property("bottomPosition").toInt(), bottom);
        EXPECT_EQ(pageArea->widget()->size(), QSize(460, bottom));
    }
    // The name used twice: the registry keeps the box made last.
    EXPECT_EQ(box("SharedAgent")->parentWidget(), registered("Servers_Files"));
}

// Where one box must lie within its group, and how high the group is once all its boxes are in.
struct Placement {
    const char* element;
    const char* groupKey;
    QPoint position;
    int groupHeight;
};

// Found by GoogleTest through the argument's type, so a failure names the element instead of
// dumping the bytes of the struct.
void PrintTo(const Placement& placement, std::ostream* out) {
    *out << placement.element;
}

class BoxPlacement : public ApplicationsViewTest, public ::testing::WithParamInterface<Placement> {};

// Columns start at x 3, 153 and 303, rows at y 24, 45 and 66. Quad4 is the fourth box of its
// group, so it opens the second row at (3, 45). The rows are 21 apart, while the group grows by 24
// for each.
TEST_P(BoxPlacement, IsByRowAndColumnOfItsGroup) {
    fillView(*view);
    const Placement& expected = GetParam();
    // Searched within the group, because SharedAgent is a case in two groups and the registry
    // knows only the later one.
    QCheckBox* placed = registered(expected.groupKey)->findChild<QCheckBox*>(expected.element);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->pos(), expected.position);
    EXPECT_EQ(registered(expected.groupKey)->height(), expected.groupHeight);
}

INSTANTIATE_TEST_SUITE_P(Groups, BoxPlacement,
                         ::testing::Values(Placement{"DeskSolo", "Desktops_Single", {3, 24}, 51},
                                           Placement{"DeskBeta", "Desktops_Trio", {153, 24}, 51},
                                           Placement{"SharedAgent", "Desktops_Trio", {303, 24}, 51},
                                           Placement{"Quad3", "Desktops_Quad", {303, 24}, 75},
                                           Placement{"Quad4", "Desktops_Quad", {3, 45}, 75},
                                           Placement{"Seven5", "Desktops_Seven", {153, 45}, 99},
                                           Placement{"Seven7", "Desktops_Seven", {3, 66}, 99},
                                           Placement{"SharedAgent", "Servers_Files", {3, 24}, 51}));

// Whether the box of this element must show its label cut.
struct Label {
    const char* element;
    bool elided;
};

void PrintTo(const Label& label, std::ostream* out) {
    *out << label.element;
}

class BoxLabel : public ApplicationsViewTest, public ::testing::WithParamInterface<Label> {};

// Every label of the page "Elided" is wider than a column; only the last box of a group in the first
// or second column keeps it whole. Asked of each box as the dialog shows it.
TEST_P(BoxLabel, IsElidedToItsColumnUnlessLastInTheFirstTwoColumns) {
    fillView(*view);
    // The first refresh selects the first page. Only then does the click make "Elided" the page
    // shown, with its boxes laid out as the user meets them.
    view->refreshPages();
    view->show();
    button("Elided")->click();
    QCoreApplication::processEvents();
    QCheckBox* labelled = box(GetParam().element);
    ASSERT_NE(labelled, nullptr);
    QString full;
    const QList<Page> pages = cataloguePages();
    // Index 2 is the page "Elided". The uncut label is taken from the catalogue, as the box itself
    // may hold only the shortened text.
    for (const Group& group : pages[2].groups) {
        for (const Product& product : group.products) {
            if (product.name == GetParam().element)
                full = product.version;
        }
    }
    EXPECT_EQ(productBoxFault(labelled).toStdString(), "");
    // Compares the text with the full label and expects a difference exactly when the case says it
    // is cut. The tool tip keeps the full label in both cases.
    EXPECT_EQ(labelled->text() != full, GetParam().elided) << qPrintable(labelled->text());
    EXPECT_EQ(labelled->toolTip(), full);
}

// ElidedD and ElidedF are the two that end a group in the first or second column and so have the
// rest of the row free. ElidedI shows that a box in the third column gains nothing.
INSTANTIATE_TEST_SUITE_P(Elided, BoxLabel,
                         ::testing::Values(Label{"ElidedA", true}, Label{"ElidedB", true},
                                           Label{"ElidedC", true}, Label{"ElidedD", false},
                                           Label{"ElidedE", true}, Label{"ElidedF", false},
                                           Label{"ElidedG", true}, Label{"ElidedH", true},
                                           Label{"ElidedI", true}));

// Each box of each page, once its page is shown: its text fits its label rectangle, no other box covers
// it, the scroll bar does not, and a cut text ends in an ellipsis with the name whole in the tool tip.
TEST_F(ApplicationsViewTest, EveryBoxShowsItsNameWholeOrCutWithAnEllipsis) {
    fillView(*view);
    view->refreshPages();
    view->show();
    for (const Page& page : cataloguePages()) {
        // Each page is shown in turn. The first one already is after refreshPages(), so the click
        // on its disabled button changes nothing.
        button(page.name)->click();
        QCoreApplication::processEvents();
        for (QCheckBox* product : boxesOf(page.name))
            EXPECT_EQ(productBoxFault(product), QString())
                << qPrintable(page.name + ": " + product->objectName());
    }
}

// The tables' names replace the catalogue's at a language change: cut to the box the same way.
TEST_F(ApplicationsViewTest, ANameFromTheTablesIsFittedToItsBoxAsTheCataloguesIs) {
    fillView(*view);
    view->show();
    button("Desktops")->click();
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("Harborline Endpoint 11 for workstations and servers");
    const struct {
        const char* group;
        const char* element;
        bool cut; // the last box of a group in the first or second column has the rest of the row
    } cases[] = {{"Trio", "DeskAlpha", true},
                 {"Trio", "SharedAgent", true},
                 {"Single", "DeskSolo", false},
                 {"Quad", "Quad4", false}};
    for (const auto& c : cases) {
        // Looked up by group, since the registry's SharedAgent is the box on the servers' page.
        auto* product = registered(QStringLiteral("Desktops_") + c.group)->findChild<QCheckBox*>(c.element);
        ASSERT_NE(product, nullptr) << c.element;
        // The same call has to set the tool tip to the whole name and cut the text to the room
        // this box has, so the two are checked as a pair.
        view->setWidgetText(product, name);
        EXPECT_EQ(product->toolTip(), name) << c.element;
        EXPECT_EQ(product->text() != name, c.cut) << c.element;
        EXPECT_EQ(productBoxFault(product).toStdString(), "") << c.element;
    }
    // A name that fits stays whole.
    view->setWidgetText(box("DeskBeta"), QStringLiteral("Desk Beta 3"));
    EXPECT_EQ(box("DeskBeta")->text(), "Desk Beta 3");
    EXPECT_EQ(box("DeskBeta")->toolTip(), "Desk Beta 3");
}

// The fallback also goes into the tool tip, so a product without a label can still be told apart.
TEST_F(ApplicationsViewTest, AnEmptyLabelShowsTheElementName) {
    fillView(*view);
    EXPECT_EQ(box("EmptyLabelElement")->text(), "EmptyLabelElement");
    EXPECT_EQ(box("EmptyLabelElement")->toolTip(), "EmptyLabelElement");
}

TEST_F(ApplicationsViewTest, PagesOneToSevenShowTheirGroupIconAndTheEighthNone) {
    fillView(*view);
    const QList<Page> pages = cataloguePages();
    for (int index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(index + 1);
        const QIcon icon = button(pages[index].name)->icon();
        // There are icons for seven groups, numbered from 1, so index 0 takes Group1. A later page
        // gets an empty icon and no error.
        if (index < 7) {
            const QIcon expected(QStringLiteral(":/Icons/UPD_Images/Group%1.png").arg(index + 1));
            // Without this check, two missing pictures would compare as equal null images and the
            // test would pass.
            ASSERT_FALSE(expected.pixmap(16).isNull());
            // QIcon has no comparison of its own, so the drawn pixels are compared.
            EXPECT_EQ(icon.pixmap(16).toImage(), expected.pixmap(16).toImage());
        } else {
            EXPECT_TRUE(icon.isNull());
        }
    }
}

// The language change brings the captions from the tables, and only then can the view decide which
// buttons need two lines.
TEST_F(ApplicationsViewTest, CaptionsLayTheLeftColumnOutByTheirLines) {
    fillView(*view);
    view->languageChanged();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    // Measured in the font that the buttons are expected to use, so that the two checks below are
    // about the same text width as the view's.
    const int captionWidth = QFontMetrics(font).size(Qt::TextSingleLine, longCaption).width();
    // Leaves 220 - 35 = 185 for a line of text. The long caption must be wider than that but no
    // wider than 370, or it would not be a case of exactly two lines.
    ASSERT_GT(captionWidth, 220 - 35);
    ASSERT_LE(captionWidth, 2 * (220 - 35));

    int y = 40;
    for (const Page& page : cataloguePages()) {
        SCOPED_TRACE(page.name.toStdString());
        PageSwitchButton* pageButton = button(page.name);
        EXPECT_EQ(pageButton->caption(), page.caption);
        EXPECT_EQ(pageButton->text(), page.caption);
        const int height = page.caption == longCaption ? 56 : 28;
        EXPECT_EQ(pageButton->geometry(), QRect(10, y, 220, height));
        EXPECT_EQ(pageButton->font().family(), "Tahoma");
        // The distance follows the button's height: after one of 28 at y 40 the next is at 78, and
        // after one of 56 it is 66 further down.
        y += height + 10;
    }
}

// The text is the caption followed by a space and the count in brackets, so an empty caption
// leaves the leading space in place.
TEST_F(ApplicationsViewTest, APageWithoutCaptionShowsItsCountAlone) {
    view->addPage("Nameless");
    view->addGroup("Nameless", "Only");
    view->addElement("Nameless", "Only", "NamelessProduct", "Nameless product", true);
    view->languageChanged();
    view->refreshPages();
    EXPECT_EQ(button("Nameless")->text(), " (0)");
}

TEST_F(ApplicationsViewTest, ASwitchShowsOnePageAndMarksItsButton) {
    fillView(*view);
    // Before the first refresh the first page's button stands for the selected one.
    button("Elided")->click();
    for (const Page& page : cataloguePages())
        EXPECT_EQ(area(page.name)->isHidden(), page.name != "Elided") << qPrintable(page.name);
    EXPECT_EQ(view->ui.Group_Name->text(), "Elided page");
    EXPECT_FALSE(button("Desktops")->isEnabled());
    EXPECT_TRUE(button("Elided")->isEnabled());

    // Goes back to the first page whatever was shown before. From here on a switch disables the
    // new page's button and enables the one it left.
    view->refreshPages();
    EXPECT_FALSE(area("Desktops")->isHidden());
    EXPECT_EQ(view->ui.Group_Name->text(), "Desktops page");
    button("Servers")->click();
    for (const Page& page : cataloguePages()) {
        EXPECT_EQ(area(page.name)->isHidden(), page.name != "Servers") << qPrintable(page.name);
        EXPECT_EQ(button(page.name)->isEnabled(), page.name != "Servers") << qPrintable(page.name);
    }
    EXPECT_EQ(view->ui.Group_Name->text(), "Servers page");
}

// A starting state for the page and what one click on select-all must make of it. The state before
// is reached by ticking boxes, not by setting select-all directly.
struct SelectAllCase {
    const char* name;
    int checkedBefore; // of the page's fifteen boxes
    Qt::CheckState selectAllBefore;
    bool checkedAfter;
};

void PrintTo(const SelectAllCase& selectCase, std::ostream* out) {
    *out << selectCase.name;
}

class SelectAll : public ApplicationsViewTest, public ::testing::WithParamInterface<SelectAllCase> {};

TEST_P(SelectAll, FollowsQtsStepAndActsOnThePageShown) {
    fillView(*view);
    view->languageChanged();
    // Set before the refresh, so that it is counted, and checked at the end to show that
    // select-all kept to its own page.
    box("MailRelay")->setChecked(true); // another page, untouched
    view->refreshPages();
    const QList<QCheckBox*> boxes = boxesOf("Desktops");
    // The cases depend on this number: 15 ticked boxes must be all of them and 4 only some.
    ASSERT_EQ(boxes.size(), 15);
    // No refresh follows, so the state of select-all checked next must have come from the clicks
    // themselves.
    for (int i = 0; i < GetParam().checkedBefore; ++i)
        boxes[i]->click();
    EXPECT_EQ(view->ui.SelectAll->checkState(), GetParam().selectAllBefore);

    QSignalSpy checkState(view.get(), &ApplicationsView::signalCheckState);
    // Qt steps a tristate box from unchecked to partly checked to checked and back to unchecked.
    // From "none" the click therefore lands on the middle state first, and that must tick every
    // box too, which brings select-all to checked.
    view->ui.SelectAll->click();
    for (QCheckBox* pageBox : boxes)
        EXPECT_EQ(pageBox->isChecked(), GetParam().checkedAfter) << qPrintable(pageBox->objectName());
    EXPECT_EQ(view->ui.SelectAll->checkState(), GetParam().checkedAfter ? Qt::Checked : Qt::Unchecked);
    EXPECT_EQ(button("Desktops")->checkedCount(), GetParam().checkedAfter ? 15 : 0);
    EXPECT_EQ(button("Desktops")->text(), GetParam().checkedAfter ? "Desktops (15)" : "Desktops (0)");
    // Only a lower limit, because one click changes many boxes and the number of signals is not
    // part of the rule.
    EXPECT_GE(checkState.count(), 1);
    EXPECT_TRUE(box("MailRelay")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(States, SelectAll,
                         ::testing::Values(SelectAllCase{"none", 0, Qt::Unchecked, true},
                                           SelectAllCase{"some", 4, Qt::PartiallyChecked, true},
                                           SelectAllCase{"all", 15, Qt::Checked, false}),
                         [](const ::testing::TestParamInfo<SelectAllCase>& info) { return info.param.name; });

TEST_F(ApplicationsViewTest, SelectAllFollowsThePageShown) {
    fillView(*view);
    view->languageChanged();
    box("MailRelay")->setChecked(true);
    box("MailFilter")->setChecked(true);
    // The registry's box of this name is the servers' one, so the servers' page is now fully
    // ticked, while the first page, with its own SharedAgent box, has none.
    box("SharedAgent")->setChecked(true);
    view->refreshPages();
    EXPECT_EQ(view->ui.SelectAll->checkState(), Qt::Unchecked);
    button("Servers")->click();
    // Switching the page recomputes select-all from the boxes of the new page; no box has changed
    // in between.
    EXPECT_EQ(view->ui.SelectAll->checkState(), Qt::Checked);
    // Takes one of the three ticks away, which leaves the count 2 and the middle state.
    box("MailFilter")->click();
    EXPECT_EQ(view->ui.SelectAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(button("Servers")->text(), "Servers (2)");
}

TEST_F(ApplicationsViewTest, ALanguageChangeDropsTheCountsUntilTheyAreCountedAgain) {
    fillView(*view);
    view->languageChanged();
    box("MailRelay")->setChecked(true);
    box("DeskSolo")->setChecked(true);
    view->refreshPages();
    EXPECT_EQ(button("Desktops")->text(), "Desktops (1)");
    EXPECT_EQ(button("Servers")->text(), "Servers (1)");

    // Setting the captions again replaces the whole button text, and the count goes with it,
    // though the boxes stay ticked.
    localization->languageChanged();
    EXPECT_EQ(button("Desktops")->text(), "Desktops");
    EXPECT_EQ(button("Servers")->text(), "Servers");
    // Recounts this page alone: DeskSolo was still ticked, so DeskBeta makes 2. The servers'
    // button shows no count until refreshPages() goes over every page.
    box("DeskBeta")->click(); // on the page shown
    EXPECT_EQ(button("Desktops")->text(), "Desktops (2)");
    EXPECT_EQ(button("Servers")->text(), "Servers");
    view->refreshPages();
    EXPECT_EQ(button("Servers")->text(), "Servers (1)");
    EXPECT_EQ(button("Archive")->text(), "Archive (0)");
}

TEST_F(ApplicationsViewTest, ClearViewDeletesTheMadeWidgetsAndANewFillStartsAgain) {
    fillView(*view);
    view->refreshPages();
    // A QPointer turns null when its object is destroyed. No events are processed before the
    // checks, so clearView() has to delete the widgets at once and not through deleteLater().
    QPointer<QWidget> madeButton = button("Desktops");
    QPointer<QWidget> madeArea = area("Desktops");
    QPointer<QWidget> madeBox = box("DeskSolo");
    view->clearView();
    EXPECT_TRUE(madeButton.isNull());
    EXPECT_TRUE(madeArea.isNull());
    EXPECT_TRUE(madeBox.isNull());
    // Only the form's own seven widgets are left; a stale entry would point to a deleted widget.
    EXPECT_EQ(view->registeredWidgets().size(), 7);
    EXPECT_EQ(view->registeredWidgets().value("SelectAll"), view->ui.SelectAll);
    EXPECT_TRUE(view->ui.SamplePageButton->isHidden());
    // Must do nothing harmful while there is no current page.
    view->ui.SelectAll->click(); // no page is shown now

    QList<Page> pages = cataloguePages();
    // Leaves out the former first page, so "Servers" has to take over index 0, the top position
    // and the first icon. A page counter not reset by clearView() would show here.
    pages.removeFirst();
    fillView(*view, pages);
    EXPECT_EQ(button("Servers")->pageIndex(), 0);
    EXPECT_EQ(button("Servers")->pos(), QPoint(10, 40));
    EXPECT_EQ(button("Servers")->icon().pixmap(16).toImage(),
              QIcon(":/Icons/UPD_Images/Group1.png").pixmap(16).toImage());
    button("Elided")->click();
    // As after the first fill, the first page's button stands for the selected one until a
    // refresh, so it is the one disabled although "Elided" was clicked.
    EXPECT_FALSE(button("Servers")->isEnabled()); // not refreshed since the clearing
}

TEST_F(ApplicationsViewTest, PagesOfOneNameShareThePageMadeLast) {
    for (const char* product : {"FirstTwin", "SecondTwin"}) {
        view->addPage("Twin");
        view->addGroup("Twin", "Pair");
        view->addElement("Twin", "Pair", product, product, true);
    }
    // Both buttons still exist as children of the left column, in the order they were made, while
    // the registry's key leads only to the second.
    QList<PageSwitchButton*> buttons = view->ui.LeftColumn->findChildren<PageSwitchButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(button("Twin"), buttons[1]);
    view->refreshPages();
    // The older button finds its page by name, so it opens the area made last, the one with
    // SecondTwin.
    buttons[0]->click();
    EXPECT_FALSE(area("Twin")->isHidden());
    EXPECT_NE(area("Twin")->findChild<QCheckBox*>("SecondTwin"), nullptr);
}

TEST_F(ApplicationsViewTest, ALanguageChangeSetsTheTitleAndFillsTheOperatingSystemList) {
    // Connected before the list is filled, so that the index changes made during the filling are
    // recorded as well. The overload has to be named, since the signal also exists with a text
    // argument.
    QSignalSpy index(view->ui.ApplicationsOs, qOverload<int>(&QComboBox::currentIndexChanged));
    localization->languageChanged();
    EXPECT_EQ(view->windowTitle(), "Products");
    EXPECT_EQ(view->ui.Ok->text(), "OK");
    EXPECT_EQ(view->ui.SelectAll->text(), "Select all");
    ASSERT_EQ(view->ui.ApplicationsOs->count(), 3);
    EXPECT_EQ(view->ui.ApplicationsOs->itemText(0), "32-bit builds");
    EXPECT_EQ(view->ui.ApplicationsOs->itemText(1), "64-bit builds");
    EXPECT_EQ(view->ui.ApplicationsOs->itemText(2), "32-bit and 64-bit builds");
    // The list starts on its second entry, 64-bit builds, and not on the first.
    EXPECT_EQ(view->ui.ApplicationsOs->currentIndex(), 1);
    QList<int> indexes;
    for (const QList<QVariant>& emitted : index)
        indexes.append(emitted.at(0).toInt());
    // Adding the first item to an empty list makes Qt select index 0, and the view then selects 1.
    // Whoever listens to this signal sees both values, not just the last.
    EXPECT_EQ(indexes, QList<int>({0, 1}));

    // The second time the list is not empty: clearing it gives -1 first, then the same 0 and 1
    // follow. A listener has to expect the passing -1 at every later language change.
    index.clear();
    view->languageChanged();
    indexes.clear();
    for (const QList<QVariant>& emitted : index)
        indexes.append(emitted.at(0).toInt());
    EXPECT_EQ(indexes, QList<int>({-1, 0, 1}));
}

} // namespace
