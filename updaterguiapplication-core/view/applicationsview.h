#pragma once

#include "view/view.h"

#include "ui_applicationsview.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

class ILocalizationManager;
class QCheckBox;
class QScrollArea;

/// The product dialog (form "ApplicationClass", 744 x 540): one button per catalogue page in the left
/// column, and on the right one scrollable page per catalogue page, where each group has a header line
/// and its products appear as check boxes, three to a row. One page is shown at a time; its button is
/// drawn as selected (disabled), and every page button shows how many products of its page are chosen.
/// The tristate SelectAll acts on the page shown. The operating-system list ApplicationsOs exists but
/// stays hidden.
///
/// A passive view: the presenter builds the pages through addPage, addGroup and addElement, binds the
/// registered widgets by key (the product boxes are registered under their element names) and listens
/// to apply() and signalCheckState(). The registry keys are also localization keys: page + "_button"
/// (a page button's caption), page + "_" + group + "_Header" (a group's header), the element name (a
/// product), and the fixed "Ok", "Cancel", "Apply", "SelectAll", "ApplicationsOs",
/// "GroupApplicationName", "ApplicationHeaderWindowName".
///
/// GUI thread only.
class ApplicationsView : public QDialog, public View {
    Q_OBJECT
public:
    /// Throws RuntimeInitializationException "View signals initialize failed" when one of its
    /// connections fails (a null manager among them). The manager is not owned.
    Q_INVOKABLE explicit ApplicationsView(ILocalizationManager* localizationManager);
    ~ApplicationsView() override;

    /// Inserts (key, widget) into the registry, replacing an entry of the same key.
    void registerWidget(QWidget* widget, QString key) override;
    /// A page button in the left column (below the buttons made before, with the icon GroupN.png of its
    /// place while the resources hold one) and an empty, hidden page area.
    void addPage(QString pageName) override;
    /// A group list with its header line at the bottom of the page.
    void addGroup(QString pageName, QString groupName) override;
    /// One product check box in the group, three to a row. The text is the label, or the element name
    /// when the label is empty. The box spans its column, or for the group's last box in the first or
    /// second column the rest of the row, and stops short of the page's scroll bar; a text wider than the
    /// box's label rectangle is elided at the right to it. The tool tip is always the full text.
    void addElement(QString pageName, QString groupName, QString elementName, QString label, bool isLast);
    /// Brings every page button's count up to date and shows the first page.
    void refreshPages() override;
    /// A page button takes the text as its caption, and the left column is laid out again (a caption
    /// wider than a button makes it several template heights tall); a product box takes it as its name,
    /// elided to the box as addElement does, with the whole name as tool tip; other widgets as View does.
    void setWidgetText(QWidget* widget, QString text) override;

    Ui::ApplicationClass ui;

signals:
    /// OK or Apply was clicked.
    void apply();
    /// A product box changed its state.
    void stateChanged();
    /// The choice on the page may differ from the presenter's copy: a box changed, or select-all ran.
    void signalCheckState();

public slots:
    /// Hides every page area.
    void hideAllElementLists();
    /// Retranslates the registered widgets, sets the window title and fills the operating-system list.
    void languageChanged() override;
    void setViewModal(bool value) override;
    /// Disables Apply, then runs the dialog modally.
    int executeView() override;
    void showView() override;
    void hideView() override;
    void enableApplyButton();
    void disableApplyButton();
    /// Deletes every page, group and product widget and registers the fixed widgets again.
    void clearView() override;

protected slots:
    /// Shows the page of the button (a PageSwitchButton) and marks the button as selected.
    void switchPageButtonClick(QWidget* button);
    /// Runs on a click of SelectAll, after Qt moved it to its next state: unchecked unchecks every box of
    /// the page shown, partially checked or checked checks them all; then signalCheckState().
    void selectAll();
    void unSelectAll();
    /// The count of the page shown on its button, and SelectAll's state.
    void updateCheckedElements();
    /// Three entries, the second selected.
    void initOsCombobox();

private:
    struct Page {
        QString buttonKey;
        QScrollArea* area;
    };

    bool connectSignals();
    void registerFixedWidgets();
    QList<QCheckBox*> currentPageBoxes() const;
    void setCurrentPageChecked(bool checked);
    void updateSelectAll();
    void layOutPageButtons();

    ILocalizationManager* m_localizationManager;
    int pageCount = 0;
    QList<Page> pages;
    QSet<QWidget*> createdWidgets;
    // Guarded: clearView deletes the page shown, and a catalogue without pages shows no other.
    QPointer<QWidget> currentPageContent;
    QString currentPageKey;
    bool pagesReady = false;
};
