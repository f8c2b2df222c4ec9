#pragma once

#include "settings/bindableinteger.h"
#include "settings/componententry.h"
#include "settings/isettings.h"

#include <QList>
#include <QSharedPointer>

/// The products to mirror. Besides ApplicationsOs, the group carries one dynamic property per product
/// element of the component catalogue: named by the element's name, holding a QVariant with a pointer to
/// the BindableBool selected flag of that element's ComponentEntry. The catalogue loader appends the
/// entries (components()) and sets the dynamic properties; the settings files treat them like declared
/// properties.
/// The property name is the key; the Qt properties are listed in this order.
class ComponentSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableInteger* ApplicationsOs READ ApplicationsOs WRITE setApplicationsOs)

public:
    Q_INVOKABLE ComponentSettings();
    /// Removes the product properties (clearComponents()) before the members go.
    ~ComponentSettings() override;

    using Entries = QList<QSharedPointer<ComponentEntry>>;

    /// The product entries in catalogue order; they keep the flags alive while the dynamic properties
    /// point to them.
    Entries& components() { return m_components; }
    const Entries& components() const { return m_components; }

    /// For every entry in order, removes the dynamic property of its name, then empties the list (an entry
    /// lives on while another holder keeps it).
    void clearComponents();

    /// Operating-system flavour of the builds to mirror.
    BindableInteger* ApplicationsOs() { return &m_applicationsOs; }
    const BindableInteger* ApplicationsOs() const { return &m_applicationsOs; }
    void setApplicationsOs(BindableInteger* value);

private:
    BindableInteger m_applicationsOs;
    Entries m_components;
};

Q_DECLARE_METATYPE(const ComponentSettings*)
