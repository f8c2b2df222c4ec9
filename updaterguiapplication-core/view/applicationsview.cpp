/*
 * Shows a catalogue of products as pages of grouped check boxes, built at run time after two
 * hidden template widgets. A caller adds pages, then groups, then elements, and ends with
 * refreshPages, which counts the ticks and opens the first page; clearView empties the dialog for
 * another filling. The registry finds widgets by keys composed from the page, group and element
 * names, while currentPageContent and currentPageKey tell which page the counting and select-all
 * work on. Changed ticks go out as signalCheckState, OK and Apply as apply.
 */
#include "view/applicationsview.h"

#include "shared/connectioncheck.h"
#include "shared/editionicon.h"
#include "view/pageswitchbutton.h"

#include "common/runtimeinitializationexception.h"
#include "localization/ilocalizationmanager.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

// The running layout state sits in dynamic properties on the widgets themselves: a page's area
// knows where its next group starts, a group's list how many boxes it holds. It goes away with the
// widgets in clearView.
const char groupCountProperty[] = "groupCount";
const char bottomPositionProperty[] = "bottomPosition";
const char elementsCountProperty[] = "elementsCount";

const int pageButtonWidth = 220;
const int pageButtonHeight = 30;
const int groupListHeight = 27;
const int rowStep = 21;       // between the rows of a group's boxes
const int firstRowTop = 24;   // below the group's header
const int rowGrowth = 24;     // added to the group list for every row
const int columnLeft = 3;     // of the first column
const int columnSpacing = 9;  // the content width less three columns
const int captionMargin = 35; // a page button's width that its caption does not use
const int pageButtonGap = 10;

const QString pageAreaStyle = QStringLiteral("background-color:white;");
const QString scrollBarStyle =
    QStringLiteral("background-color:#cccccc;scrollbar-3dlight-color: #0000FF;scrollbar-arrow-color: #0000FF;"
                   "scrollbar-track-color: #0000FF;scrollbar-darkshadow-color: #0000FF;");
const QString groupListStyle =
    QStringLiteral("font-family: Tahoma; font-size: 12px; text-align: left; color: Black;");
const QString groupHeaderStyle = QStringLiteral(
    "margin-right:5px; font-family:Tahoma; font-size: 12px;background-color: qlineargradient(spread:pad, "
    "x1:0, y1:1, x2:0, y2:0, stop:0 rgba(205, 205,205, 255), stop:1 rgba(255,255,255, 255));border: "
    "1px;border-color: rgba(230, 230,230);padding:2px;width:441px;margin-right:5px;");
const QString productStyle =
    QStringLiteral("font-family: Tahoma; font-size: 12px;text-align: left;color: Black;");

QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// Gives 0 for a property that was never set, since an invalid QVariant converts to 0.
int intProperty(const QObject* object, const char* name) {
    return object->property(name).toInt();
}

// The width of the page's view while its vertical scroll bar is shown: the part of the content that the
// bar never covers.
int unscrolledWidth(QScrollArea* area) {
    QScrollBar* bar = area->verticalScrollBar();
    // Polishing first applies the style sheets, so the frame width and the bar's size hint are
    // right even for a page that has not been shown yet.
    area->ensurePolished();
    bar->ensurePolished();
    return area->width() - 2 * area->frameWidth() - bar->sizeHint().width();
}

// A product's name on its box: whole when it fits the box's label rectangle (after the indicator and its
// spacing, in the box's style and font), else elided at the right to that width; the tool tip holds it
// whole.
void showProductName(QCheckBox* box, const QString& name) {
    // initFrom copies the box's present rectangle, so the box must have its final geometry before
    // this function is called.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = name;
    const int available = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    const QFontMetrics metrics(box->font());
    box->setText(metrics.horizontalAdvance(name) <= available
                     ? name
                     : metrics.elidedText(name, Qt::ElideRight, available));
    box->setToolTip(name);
}

} // namespace

ApplicationsView::ApplicationsView(ILocalizationManager* localizationManager)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager) {
    ui.setupUi(this);
    // The size is fixed because addElement computes widths once, when a box is added, and nothing
    // lays the boxes out again.
    resize(744, 540);
    setMinimumSize(744, 540);
    setMaximumSize(744, 540);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ApplicationClass"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The two sample widgets are never shown, but they must stay: addPage and layOutPageButtons
    // read their position, size, palette and alignment.
    pageCount = 0;
    ui.SamplePageButton->hide();
    ui.SampleArea->hide();

    if (!connectSignals())
        throw RuntimeInitializationException("View signals initialize failed");
    registerFixedWidgets();

    ui.ApplicationsOs->hide(); // nothing filters by it; the presenter keeps its value at 1
    setWindowIcon(editionIcon());
    pagesReady = false;
}

ApplicationsView::~ApplicationsView() = default;

bool ApplicationsView::connectSignals() {
    ConnectionCheck check;
    check << connect(m_localizationManager, SIGNAL(languageChanged()), this, SLOT(languageChanged()));
    check << connect(ui.SelectAll, &QCheckBox::clicked, this, &ApplicationsView::selectAll);
    check << connect(ui.Ok, &QPushButton::clicked, this, &ApplicationsView::apply);
    check << connect(ui.Apply, &QPushButton::clicked, this, &ApplicationsView::apply);
    // Hooked to the signal and not to a button, so that OK and Apply both leave the Apply button
    // disabled.
    check << connect(this, &ApplicationsView::apply, this, &ApplicationsView::disableApplyButton);
    check << connect(this, &ApplicationsView::stateChanged, this, &ApplicationsView::signalCheckState);
    return check.allMade();
}

// Runs in the constructor and again in clearView, which empties the whole registry.
void ApplicationsView::registerFixedWidgets() {
    for (QWidget* widget : QList<QWidget*>{ui.Ok, ui.Cancel, ui.Apply, ui.SelectAll, ui.ApplicationsOs,
                                           ui.GroupApplicationName, ui.ApplicationHeaderWindowName})
        registerWidget(widget, widget->objectName());
}

void ApplicationsView::registerWidget(QWidget* widget, QString key) {
    registry.insert(key, widget);
}

// Creates a page as a switch button in the left column and a hidden scroll area, registered as
// pageName + "_button" and pageName + "Area". addGroup and addElement find the area by that second
// key, so the page has to be added before its groups.
void ApplicationsView::addPage(QString pageName) {
    auto* button = new PageSwitchButton(pageName, pageCount, ui.LeftColumn);
    createdWidgets.insert(button);
    button->setObjectName(pageName);
    button->resize(pageButtonWidth, pageButtonHeight);
    // A provisional place without gaps; layOutPageButtons moves the buttons whenever one of them
    // gets a new caption.
    button->move(ui.SamplePageButton->pos() + QPoint(0, pageCount * pageButtonHeight));
    button->setPalette(ui.SamplePageButton->palette());
    // From the eighth page on the resources hold no icon: such a button has none (an icon of a missing
    // file would still take the icon's room before the text).
    const QString icon = QStringLiteral(":/Icons/UPD_Images/Group%1.png").arg(pageCount + 1);
    if (QFile::exists(icon))
        button->setIcon(QIcon(icon));
    button->setMinimumWidth(pageButtonWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFont(pixelFont("MS Shell Dlg 2", 12));
    connect(button, &PageSwitchButton::btnclicked, this, &ApplicationsView::switchPageButtonClick);

    auto* area = new QScrollArea(ui.widget);
    createdWidgets.insert(area);
    area->setObjectName(pageName + QStringLiteral("Area"));
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(pageAreaStyle);
    // The scroll area owns its content widget, so deleting the area in clearView frees the page's
    // groups and boxes as well.
    area->setWidget(new QWidget);
    area->setProperty(groupCountProperty, 0);
    area->setProperty(bottomPositionProperty, 1);
    area->setGeometry(ui.SampleArea->geometry());
    area->setAlignment(ui.SampleArea->alignment());
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->verticalScrollBar()->setStyleSheet(scrollBarStyle);
    area->hide(); // one page is shown at a time: a new one waits for its switch

    const QString buttonKey = pageName + QStringLiteral("_button");
    pages.append(Page{buttonKey, area});
    ++pageCount;
    registerWidget(button, buttonKey);
    registerWidget(area, area->objectName());
}

// Appends an empty group at the page's bottom position; an unknown page is ignored. On a new page
// the list is placed at y = 1 with height 27, and the bottom position moves to 28. Later growth of
// an earlier group does not move this one, so a group must get all its elements before the next
// group is added.
void ApplicationsView::addGroup(QString pageName, QString groupName) {
    auto* area = qobject_cast<QScrollArea*>(registry.value(pageName + QStringLiteral("Area")));
    if (!area)
        return;
    QWidget* content = area->widget();
    const int groupCount = intProperty(area, groupCountProperty);
    const int bottom = intProperty(area, bottomPositionProperty);

    const QString key = pageName + QStringLiteral("_") + groupName;
    auto* list = new QWidget(content);
    list->setObjectName(key);
    list->setProperty(elementsCountProperty, 0);
    list->setGeometry(0, bottom, area->width() - 4, groupListHeight);
    list->setStyleSheet(groupListStyle);

    auto* header = new QLabel(groupName, list);
    header->setObjectName(key + QStringLiteral("_Header"));
    header->move(3, 3);
    header->setMinimumWidth(461);
    header->setMaximumWidth(490);
    header->setStyleSheet(groupHeaderStyle);

    area->setProperty(bottomPositionProperty, bottom + list->height());
    area->setProperty(groupCountProperty, groupCount + 1);
    registerWidget(header, header->objectName());
    registerWidget(list, key);
    // The scroll area does not resize its content by itself, so the content has to follow the
    // bottom position, or the new group could not be scrolled to.
    content->resize(area->width() - 4, intProperty(area, bottomPositionProperty));
}

// Adds one product box to a group, three to a row, and does nothing when the page or the group is
// unknown. The element name alone is the registry key, so it must differ from the names of other
// elements and from every other key in the registry.
void ApplicationsView::addElement(QString pageName, QString groupName, QString elementName, QString label,
                                  bool isLast) {
    auto* area = qobject_cast<QScrollArea*>(registry.value(pageName + QStringLiteral("Area")));
    QWidget* list = registry.value(pageName + QStringLiteral("_") + groupName);
    if (!area || !list)
        return;
    QWidget* content = area->widget();
    const int n = intProperty(list, elementsCountProperty);

    auto* box = new QCheckBox(list);
    box->setObjectName(elementName);
    // clicked comes from the user only, stateChanged from code as well. So ticks set by code
    // report a changed state but leave the count in the button's caption as it was, until
    // updateCheckedElements is called.
    connect(box, &QCheckBox::clicked, this, &ApplicationsView::updateCheckedElements);
    connect(box, &QCheckBox::stateChanged, this, &ApplicationsView::stateChanged);

    // With n = 4 boxes already there, the fifth goes to row 1, column 1. In a content 459 wide a
    // column takes (459 - 9) / 3 = 150, so its left edge is at 153 and its top at 1 * 21 + 24 =
    // 45.
    const int row = n / 3;
    const int column = n % 3;
    const int columnWidth = (content->width() - columnSpacing) / 3;
    const int left = columnWidth * column + columnLeft;
    box->setStyleSheet(productStyle);
    box->ensurePolished(); // measured in the font and with the style the style sheet gives the box

    // The box is as wide as its column (the last box of a group in the first or second column also takes
    // the empty columns beside it), but never reaches under the page's scroll bar: so a text cut to the
    // box's own label rectangle is cut nowhere else, neither under the next box nor under the bar.
    const QString text = label.isEmpty() ? elementName : label;
    const int visibleRight = std::min(content->width(), unscrolledWidth(area));
    const int right = isLast && column != 2 ? visibleRight : std::min(left + columnWidth, visibleRight);
    // The order matters: the size hint needs the text for the height, and showProductName needs
    // the final geometry for the width it fits the name to.
    box->setText(text);
    box->setGeometry(left, row * rowStep + firstRowTop, right - left, box->sizeHint().height());
    showProductName(box, text);

    // Only the first box of a row makes room. The first row takes a new list from 27 to 51 high,
    // the fourth box takes it to 75, and the page's bottom position grows by the same 24 each
    // time.
    if (column == 0) {
        list->resize(list->width(), list->height() + rowGrowth);
        area->setProperty(bottomPositionProperty, intProperty(area, bottomPositionProperty) + rowGrowth);
    }
    list->setProperty(elementsCountProperty, n + 1);
    registerWidget(box, elementName);
    content->resize(area->width() - 4, intProperty(area, bottomPositionProperty));
}

// Sets a widget's text by kind: product boxes are fitted to their width, page buttons are laid out
// again, and the rest goes to the base class. A null widget is ignored.
void ApplicationsView::setWidgetText(QWidget* widget, QString text) {
    if (!widget)
        return;
    // A product's box takes its name from the tables as it took the catalogue's: fitted to the box.
    if (auto* box = qobject_cast<QCheckBox*>(widget); box && box != ui.SelectAll) {
        showProductName(box, text);
        return;
    }
    // Comparing class names matches PageSwitchButton itself but no class derived from it, which
    // makes the static_cast below valid.
    if (std::strcmp(widget->metaObject()->className(), PageSwitchButton::staticMetaObject.className()) != 0) {
        View::setWidgetText(widget, text);
        return;
    }
    auto* button = static_cast<PageSwitchButton*>(widget);
    // The caption is stored without a count, so that updateCheckedElements can append the current
    // one to it.
    button->setCaption(text);
    button->setText(text);
    button->adjustSize();
    // One caption that needs more lines pushes down every button below it, so the whole column is
    // laid out.
    layOutPageButtons();
}

// Every page button under the one before it, in page order, as many template heights tall as its
// caption needs lines at its width.
void ApplicationsView::layOutPageButtons() {
    QList<PageSwitchButton*> buttons;
    for (QWidget* widget : registry) {
        if (std::strcmp(widget->metaObject()->className(), PageSwitchButton::staticMetaObject.className()) ==
            0)
            buttons.append(static_cast<PageSwitchButton*>(widget));
    }
    // The order in which the registry yields the buttons need not be page order, so the index that
    // addPage handed to each button decides.
    std::stable_sort(
        buttons.begin(), buttons.end(),
        [](const PageSwitchButton* a, const PageSwitchButton* b) { return a->pageIndex() < b->pageIndex(); });
    const QFont font = pixelFont("Tahoma", 12);
    const QFontMetrics metrics(font);
    const QRect sample = ui.SamplePageButton->geometry();
    int y = sample.y();
    for (PageSwitchButton* button : buttons) {
        // The division rounds down, hence the + 1. A button 220 wide leaves 185 for the caption: a
        // caption of 184 gives one line, one of 200 gives two. The lower bound of 1 prevents a
        // division by zero on a very narrow button.
        const int lines = metrics.size(Qt::TextSingleLine, button->caption()).width() /
                              std::max(1, button->width() - captionMargin) +
                          1;
        const int height = sample.height() * lines;
        button->setFont(font);
        button->move(sample.x(), y);
        button->resize(sample.width(), height);
        y += height + pageButtonGap;
    }
}

// Makes the button's page the current one: its name goes to the heading, its area is shown alone,
// and select-all is set to match its boxes. A widget that is no page button is ignored.
void ApplicationsView::switchPageButtonClick(QWidget* widget) {
    auto* button = qobject_cast<PageSwitchButton*>(widget);
    if (!button)
        return;
    auto* area = qobject_cast<QScrollArea*>(registry.value(button->pageName() + QStringLiteral("Area")));
    ui.Group_Name->setText(m_localizationManager->translate(button->pageName(), QString()));

    hideAllElementLists();
    if (area) {
        area->show();
        currentPageContent = area->widget();
        for (const Page& page : pages) {
            if (page.area == area) {
                currentPageKey = page.buttonKey;
                break;
            }
        }
    }

    // The button of the shown page is disabled and the others are enabled. While refreshPages
    // makes its first tour, pagesReady is still false and just the first page's button is
    // disabled, because that is the page the tour ends on.
    if (pagesReady) {
        for (const Page& page : pages) {
            if (QWidget* pageButton = registry.value(page.buttonKey))
                pageButton->setEnabled(true);
        }
        button->setEnabled(false);
    } else if (!pages.isEmpty()) {
        if (QWidget* first = registry.value(pages.first().buttonKey))
            first->setEnabled(false);
    }
    updateSelectAll();
}

void ApplicationsView::hideAllElementLists() {
    for (const Page& page : pages)
        page.area->hide();
}

// Has to be called once the pages are filled. updateCheckedElements counts on the current page
// only, so each page is switched to in turn to get its count, and then the first one is shown
// again.
void ApplicationsView::refreshPages() {
    for (const Page& page : pages) {
        if (QWidget* button = registry.value(page.buttonKey)) {
            switchPageButtonClick(button);
            updateCheckedElements();
        }
    }
    if (!pages.isEmpty()) {
        if (QWidget* first = registry.value(pages.first().buttonKey))
            switchPageButtonClick(first);
    }
    pagesReady = true;
}

// Boxes sit two levels below the content, inside the group lists; the cast skips the header label
// of each list. Without a current page the result is empty.
QList<QCheckBox*> ApplicationsView::currentPageBoxes() const {
    QList<QCheckBox*> boxes;
    if (!currentPageContent)
        return boxes;
    for (QObject* list : currentPageContent->children()) {
        for (QObject* child : list->children()) {
            if (auto* box = qobject_cast<QCheckBox*>(child))
                boxes.append(box);
        }
    }
    return boxes;
}

// Writes the number of ticked boxes on the current page's button and brings select-all in line.
// With no current page it changes nothing.
void ApplicationsView::updateCheckedElements() {
    auto* button = qobject_cast<PageSwitchButton*>(registry.value(currentPageKey));
    if (!button)
        return;
    const QList<QCheckBox*> boxes = currentPageBoxes();
    const int count = int(std::count_if(boxes.cbegin(), boxes.cend(), [](const QCheckBox* box) {
        return box->checkState() != Qt::Unchecked;
    }));
    button->setCheckedCount(count);
    // Built from the caption and not from the present text, so a new count replaces the old one:
    // "Name (2)" becomes "Name (3)", not "Name (2) (3)".
    button->setText(button->caption() + QString::asprintf(" (%d)", count));
    updateSelectAll();
}

void ApplicationsView::updateSelectAll() {
    const QList<QCheckBox*> boxes = currentPageBoxes();
    const int checked = int(
        std::count_if(boxes.cbegin(), boxes.cend(), [](const QCheckBox* box) { return box->isChecked(); }));
    // Zero is tested first, so a page without boxes shows select-all unticked; its 0 of 0 would
    // otherwise count as all ticked.
    if (checked == 0)
        ui.SelectAll->setCheckState(Qt::Unchecked);
    else if (checked == boxes.size())
        ui.SelectAll->setCheckState(Qt::Checked);
    else
        ui.SelectAll->setCheckState(Qt::PartiallyChecked);
}

void ApplicationsView::selectAll() {
    // Once the box has shown PartiallyChecked it is tristate, and a click on it when unticked
    // gives PartiallyChecked, not Checked. Taking both as ticked makes that click select
    // everything, after which updateSelectAll turns the state to Checked.
    setCurrentPageChecked(ui.SelectAll->checkState() != Qt::Unchecked);
    emit signalCheckState();
}

// Sends no signalCheckState of its own, unlike selectAll; the boxes that really change still send
// it through stateChanged.
void ApplicationsView::unSelectAll() {
    setCurrentPageChecked(false);
}

void ApplicationsView::setCurrentPageChecked(bool checked) {
    for (QCheckBox* box : currentPageBoxes())
        box->setChecked(checked);
    // Needed here because setChecked does not emit clicked, the signal that otherwise starts the
    // count.
    updateCheckedElements();
}

void ApplicationsView::languageChanged() {
    retranslate(m_localizationManager);
    setWindowTitle(m_localizationManager->translate(QStringLiteral("AplicationsWindowsTitle"), QString()));
    initOsCombobox();
}

void ApplicationsView::initOsCombobox() {
    ui.ApplicationsOs->clear();
    for (const char* key : {"Osx32", "Osx64", "Osx32Andx64"})
        ui.ApplicationsOs->addItem(m_localizationManager->translate(QString::fromLatin1(key), QString()));
    // Clearing the list loses the selection, so the second entry, "Osx64", is selected again after
    // each language change.
    ui.ApplicationsOs->setCurrentIndex(1);
}

void ApplicationsView::setViewModal(bool value) {
    setModal(value);
}

int ApplicationsView::executeView() {
    // Ticks set while the pages were filled also sent signalCheckState. Whatever that led to, the
    // dialog opens with Apply disabled; showView does not do this.
    disableApplyButton();
    return executeDialog(this);
}

void ApplicationsView::showView() {
    show();
}

void ApplicationsView::hideView() {
    hide();
}

void ApplicationsView::enableApplyButton() {
    ui.Apply->setEnabled(true);
}

void ApplicationsView::disableApplyButton() {
    ui.Apply->setEnabled(false);
}

// Returns the dialog to the state the constructor left, ready for addPage. Pointers to page
// widgets obtained earlier are invalid afterwards.
void ApplicationsView::clearView() {
    // The set holds just the page buttons and the areas. Neither is a parent of the other, so
    // nothing is deleted twice, whatever the order.
    for (QWidget* widget : createdWidgets) {
        widget->setParent(nullptr);
        delete widget;
    }
    createdWidgets.clear();
    pages.clear();
    // The registry still points to the deleted buttons, areas, lists and boxes, and
    // layOutPageButtons walks through all of it, so no entry may remain.
    registry.clear();
    // No page is shown now: select-all must not reach the deleted boxes (a catalogue without pages
    // would never show another).
    currentPageContent = nullptr;
    currentPageKey.clear();

    pageCount = 0;
    ui.SamplePageButton->hide();
    ui.SampleArea->hide();
    // The fixed widgets were not deleted and must be registered again, or a language change would
    // no longer reach them.
    registerFixedWidgets();
    // The next refreshPages then makes its tour as it did the first time.
    pagesReady = false;
}
