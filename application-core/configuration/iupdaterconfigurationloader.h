#pragma once

#include <QObject>

class IUpdaterConfigurationModel;

/// Fills the settings model from the component catalogue.
class IUpdaterConfigurationLoader : public QObject {
    Q_OBJECT
public:
    /// Adds the catalogue's elements to the model's element map and product entries, and its fidgeties to
    /// the fidgety map. Earlier entries are kept: a caller that reloads first clears the product entries
    /// (ComponentSettings::clearComponents). Throws what reading the catalogue throws, and
    /// ArgumentException "model" for a null model.
    virtual void load(IUpdaterConfigurationModel* model) = 0;

protected:
    IUpdaterConfigurationLoader() = default;
};
