// The product dialog's catalogue for the tests: eight pages (the eighth has no page icon), groups of 1,
// 3, 4 and 7 products, a page of long product names without texts (elided or not by their place), a
// product without a label, a page with a caption too wide for one line of its button and an element
// name used twice. ProductFolder writes it with its string tables into a folder of its own, and
// ProductContainer holds the product dialog's neighbours over that folder: the real settings model,
// catalogue file and loader, string tables, updatable-configuration manager, widget binding, view and
// presenter.
#pragma once

#include "presenter/applicationspresenter.h"
#include "presenter/iapplicationspresenter.h"
#include "view/applicationsview.h"
#include "view/guibinding.h"

#include "common/argumentexception.h"
#include "configuration/iupdatableconfigmanager.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "configuration/iupdaterconfigurationloader.h"
#include "configuration/ixmlparser.h"
#include "configuration/updatableconfigmanager.h"
#include "configuration/updaterconfigurationfile.h"
#include "configuration/updaterconfigurationloader.h"
#include "configuration/xmlparser.h"
#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "settings/componentsettings.h"
#include "settings/updaterconfigurationmodel.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// Readable texts in the tests' failure messages (presenterfixture.h has the same for its tests).
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace product_test {

struct Product {
    QString name;
    QString version; // the catalogue's display text, the box's label
};

struct Group {
    QString name;
    QList<Product> products;
};

struct Page {
    QString name;
    QString caption; // the page button's text in the products table
    QList<Group> groups;
};

// Labels wider than a column of the page.
const QString longA = QStringLiteral("Harborline Remote Administration Console 12.4");
const QString longB = QStringLiteral("Quillgate Network Attached Storage Agent");
const QString longC = QStringLiteral("Mistral Web Gateway Content Filter Module");
const QString longCaption = QStringLiteral("Gateways, proxies and mail relays for branch offices");

inline QList<Page> cataloguePages() {
    const auto numbered = [](const QString& prefix, int count) {
        QList<Product> products;
        for (int i = 1; i <= count; ++i)
            products.append(
                {prefix + QString::number(i), prefix + QStringLiteral(" product ") + QString::number(i)});
        return products;
    };
    return {
        {"Desktops",
         "Desktops",
         {{"Single", {{"DeskSolo", "Desk Solo 1.0"}}},
          {"Trio",
           {{"DeskAlpha", "Desk Alpha 2.0"}, {"DeskBeta", "Desk Beta 2.1"}, {"SharedAgent", "Shared Agent"}}},
          {"Quad", numbered("Quad", 4)},
          {"Seven", numbered("Seven", 7)}}},
        {"Servers",
         "Servers",
         {{"Mail", {{"MailRelay", "Mail Relay 5"}, {"MailFilter", "Mail Filter 5"}}},
          {"Files", {{"SharedAgent", "Shared Agent for servers"}}}}},
        {"Elided",
         "Long names",
         {{"Four", {{"ElidedA", longA}, {"ElidedB", longB}, {"ElidedC", longC}, {"ElidedD", longA}}},
          {"Two", {{"ElidedE", longB}, {"ElidedF", longC}}},
          {"Three", {{"ElidedG", longA}, {"ElidedH", longB}, {"ElidedI", longC}}},
          {"Unlabelled", {{"EmptyLabelElement", ""}}}}},
        {"Gateways", longCaption, {{"Proxy", {{"GateProxy", "Gate Proxy 3"}}}}},
        {"Archive", "Archive", {{"Vault", {{"ArchiveVault", "Archive Vault 1"}}}}},
        {"Backup", "Backup", {{"Copies", {{"BackupCopies", "Backup Copies 2"}}}}},
        {"Cloud", "Cloud", {{"Sync", {{"CloudSync", "Cloud Sync 4"}}}}},
        {"Legacy", "Legacy", {{"Old", {{"LegacyOld", "Legacy Old 0.9"}}}}},
    };
}

inline QByteArray catalogueXml(const QList<Page>& pages) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>\n");
    for (const Page& page : pages) {
        xml += QStringLiteral("  <page>\n    <name>%1</name>\n").arg(page.name);
        for (const Group& group : page.groups) {
            xml += QStringLiteral("    <group>\n      <name>%1</name>\n").arg(group.name);
            for (const Product& product : group.products)
                xml += QStringLiteral("      <element><name>%1</name><version>%2</version>"
                                      "<updates><component>%1</component></updates></element>\n")
                           .arg(product.name, product.version);
            xml += QStringLiteral("    </group>\n");
        }
        xml += QStringLiteral("  </page>\n");
    }
    return (xml + QStringLiteral("</main>\n")).toUtf8();
}

// Page titles, button captions and group headers; products only on the first two pages, so that the
// long labels of "Elided" stay as the dialog cut them.
inline QByteArray productTexts(const QList<Page>& pages) {
    QString ini;
    for (const Page& page : pages) {
        ini += QStringLiteral("%1=\"%2 page\"\n%1_button=\"%3\"\n").arg(page.name, page.name, page.caption);
        for (const Group& group : page.groups) {
            ini += QStringLiteral("%1_%2_Header=\"%2 products\"\n").arg(page.name, group.name);
            if (page.name == QLatin1String("Desktops") || page.name == QLatin1String("Servers")) {
                for (const Product& product : group.products)
                    ini += QStringLiteral("%1=\"%2\"\n").arg(product.name, product.version);
            }
        }
    }
    return ini.toUtf8();
}

/// Builds the pages in the view as the presenter does from the catalogue.
inline void fillView(ApplicationsView& view, const QList<Page>& pages = cataloguePages()) {
    for (const Page& page : pages) {
        view.addPage(page.name);
        for (const Group& group : page.groups) {
            view.addGroup(page.name, group.name);
            for (int i = 0; i < group.products.size(); ++i)
                view.addElement(page.name, group.name, group.products[i].name, group.products[i].version,
                                i == group.products.size() - 1);
        }
    }
}

/// A dialog presenter's constructor arguments view, model, guiBinding and container: `make(n)` builds
/// the presenter with the arguments from the n-th on null; each n must fail with the n-th name.
template <class Make>
void expectTheFirstNullArgumentNamed(const Make& make) {
    const char* const names[] = {"view", "model", "guiBinding", "container"};
    for (int firstNull = 0; firstNull < 4; ++firstNull) {
        try {
            make(firstNull);
            ADD_FAILURE() << names[firstNull];
        } catch (const ArgumentException& error) {
            EXPECT_STREQ(error.what(), names[firstNull]);
        }
    }
}

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(content);
}

/// A folder with the catalogue "updater.xml", its texts "locale_products.ini" and the installation's
/// "locale_ui.ini": the tests' own catalogue, or the delivered one.
class ProductFolder {
public:
    explicit ProductFolder(const QList<Page>& pages = cataloguePages()) {
        EXPECT_TRUE(folder.isValid());
        writeFile(filePath("updater.xml"), catalogueXml(pages));
        writeFile(filePath("locale_products.ini"), productTexts(pages));
        EXPECT_TRUE(QFile::copy(QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"), filePath("locale_ui.ini")));
    }

    /// With the delivered catalogue and its texts (data/updater.xml, data/locale_products.ini).
    struct Delivered {};
    explicit ProductFolder(Delivered) {
        EXPECT_TRUE(folder.isValid());
        for (const char* name : {"updater.xml", "locale_products.ini", "locale_ui.ini"})
            EXPECT_TRUE(QFile::copy(QStringLiteral(GUI_DATA_DIR "/") + name, filePath(name))) << name;
    }

    QString filePath(const QString& name) const { return folder.filePath(name); }
    /// The string tables of the folder (no delivered products file).
    LocalizationManagerParameters tables() const {
        return {filePath("locale_ui.ini"), filePath("locale_products.ini"),
                filePath("Bases/locale_products.ini")};
    }

private:
    QTemporaryDir folder;
};

/// The product dialog's neighbours in a container, as the composition root registers them.
class ProductContainer {
public:
    explicit ProductContainer(const ProductFolder& folder) {
        QPlimbContainer& c = container;
        c.registerInstance<QPlimbContainer, QPlimbContainer>(&c, QStringLiteral("self"));
        c.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(Lifestyle(LifestyleSingleton));
        c.registerType<IXmlParser, XmlParser>();
        c.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
        c.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
        c.registerType<ApplicationsView>();
        c.registerType<IApplicationsPresenter, ApplicationsPresenter>();
        configurationFile = new UpdaterConfigurationFile(folder.filePath("updater.xml"));
        c.registerInstance<IUpdaterConfigurationFile, UpdaterConfigurationFile>(configurationFile, QString());
        localization = new LocalizationManager(folder.tables());
        c.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
        configManager = new UpdatableConfigManager(configurationFile, localization);
        c.registerInstance<IUpdatableConfigManager, UpdatableConfigManager>(configManager, QString());

        model = c.resolve<IUpdaterConfigurationModel>(QStringLiteral("*"));
        loadCatalogue();
    }

    ~ProductContainer() { presenter.reset(); }

    /// Fills the model's product entries from the catalogue, as the main presenter does after a newer
    /// catalogue came.
    void loadCatalogue() {
        model->componentSettings()->clearComponents();
        QPlimbPointer<IUpdaterConfigurationLoader> loader(&container, QStringLiteral("*"));
        loader->load(model);
    }

    /// The presenter as the main presenter resolves it.
    ApplicationsPresenter* resolvePresenter() {
        presenter.emplace(&container, QStringLiteral("*"));
        return static_cast<ApplicationsPresenter*>(presenter->data());
    }

    /// The model's choice of the product (the entry made last for a name used twice).
    bool chosen(const QString& name) const {
        bool result = false;
        for (const auto& entry : model->componentSettings()->components()) {
            if (entry->name == name)
                result = entry->selected.value();
        }
        return result;
    }

    void choose(const QString& name, bool selected) {
        for (const auto& entry : model->componentSettings()->components()) {
            if (entry->name == name)
                entry->selected.setValue(selected);
        }
    }

    QPlimbContainer container;
    IUpdaterConfigurationModel* model = nullptr;
    UpdaterConfigurationFile* configurationFile = nullptr;
    LocalizationManager* localization = nullptr;
    UpdatableConfigManager* configManager = nullptr;
    std::optional<QPlimbPointer<IApplicationsPresenter>> presenter;
};

} // namespace product_test
