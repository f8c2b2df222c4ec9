/*
 * Lets the user pick components through a working copy of the model's component settings. The tree
 * of pages, groups and elements comes from the configuration file, and run() refreshes the copy
 * from the model before it shows the view. Bound widgets edit only that copy; checkState()
 * compares it with the model to switch the Apply button, and apply() writes it back and announces
 * the change. reloadAll() empties the copy and rebuilds the tree for a changed catalogue.
 */
#include "presenter/applicationspresenter.h"

#include "anytag.h"
#include "presenter/requirearguments.h"
#include "presenter/settingvalue.h"
#include "shared/connectioncheck.h"
#include "view/applicationsview.h"
#include "view/guibinding.h"

#include "configuration/iupdaterconfigurationfile.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/objectproperties.h"

#include <QSharedPointer>
#include <QVariant>

#include <stdexcept>

namespace {} // namespace

ApplicationsPresenter::ApplicationsPresenter(ApplicationsView* view, IUpdaterConfigurationModel* model,
                                             GuiBinding* guiBinding, QPlimbContainer* container)
    : view(view)
    , model(model)
    , guiBinding(guiBinding)
    , container(container) {
    requireArguments(
        {{"view", view}, {"model", model}, {"guiBinding", guiBinding}, {"container", container}});

    // Widgets must exist before they can be bound by name. The product entries follow later:
    // takeOverComponents() adds and binds them in run().
    fillView();
    bindComponents();
    view->setModal(true);
    updateStartButtonEnabled();

    ConnectionCheck check;
    check << connect(view, &ApplicationsView::apply, this, &ApplicationsPresenter::apply);
    // Queued: a box reports its state change before the binding stores the click in the working copy,
    // so the comparison runs once the click has been stored and a single click already enables Apply.
    check << connect(view, &ApplicationsView::signalCheckState, this, &ApplicationsPresenter::checkState,
                     Qt::QueuedConnection);
    if (!check.allMade())
        throw std::runtime_error("Internal connection error");
}

void ApplicationsPresenter::fillView() {
    QPlimbPointer<IUpdaterConfigurationFile> configurationFile(container, anyTag());
    for (const PageRecord& page : configurationFile->pages()) {
        view->addPage(page.name);
        for (const GroupRecord& group : page.groups) {
            view->addGroup(page.name, group.name);
            // The last argument marks the group's final element: of three, only i = 2 passes true.
            // A group without elements is still added.
            for (int i = 0; i < group.elements.size(); ++i) {
                const ElementRecord& element = group.elements.at(i);
                view->addElement(page.name, group.name, element.name, element.version,
                                 i == group.elements.size() - 1);
            }
        }
    }
}

// Entries already in the working copy stay: reloadAll() empties it before the catalogue can change
// under it.
void ApplicationsPresenter::takeOverComponents() {
    ComponentSettings* modelComponents = model->componentSettings();
    // Only the counts are compared: equal numbers mean an earlier run() took the entries over, and
    // appending them again would duplicate them.
    if (objectPropertyNames(&components).size() == objectPropertyNames(modelComponents).size())
        return;
    for (const QSharedPointer<ComponentEntry>& source : modelComponents->components()) {
        auto entry = QSharedPointer<ComponentEntry>::create();
        entry->name = source->name;
        entry->group = source->group;
        entry->page = source->page;
        components.components().append(entry);
        // The property holds the address of this entry's own selection, so the entry must stay
        // alive as long as the property is used.
        components.setProperty(entry->name.toLatin1().constData(), QVariant::fromValue(&entry->selected));
    }
    bindComponents();
}

// Each property of the working copy with a widget registered under its name: the product boxes and
// the operating-system list.
void ApplicationsPresenter::bindComponents() {
    const QMap<QString, QWidget*> widgets = view->registeredWidgets();
    for (const QString& name : objectPropertyNames(&components)) {
        if (QWidget* widget = widgets.value(name))
            guiBinding->bind(widget, &components, name);
    }
}

void ApplicationsPresenter::run() {
    takeOverComponents();
    // Overwrites the copy with the model's values, which drops edits left unapplied when the
    // dialog last closed.
    copyObjectProperties(&components, model->componentSettings());
    view->refreshPages();
    view->executeView();
}

void ApplicationsPresenter::apply() {
    copyObjectProperties(model->componentSettings(), &components);
    updateStartButtonEnabled();
    emit changedComponentsList();
}

void ApplicationsPresenter::updateStartButtonEnabled() {
    // Counts in the model, not in the working copy, so clicks not yet applied do not affect the
    // start button.
    int chosen = 0;
    for (const QSharedPointer<ComponentEntry>& entry : model->componentSettings()->components()) {
        if (boolSetting(&entry->selected))
            ++chosen;
    }
    emit changedStartButtonEnabled(chosen > 0);
}

void ApplicationsPresenter::checkState() {
    if (isObjectEqual(model->componentSettings(), &components))
        view->disableApplyButton();
    else
        view->enableApplyButton();
}

void ApplicationsPresenter::languageChanged() {
    view->languageChanged();
}

void ApplicationsPresenter::reloadAll() {
    // Emptying the copy makes the counts differ, so the next run() takes over the new catalogue's
    // components.
    components.clearComponents();
    view->clearView();
    fillView();
    bindComponents();
    view->languageChanged();
    view->refreshPages();
    apply();
}
