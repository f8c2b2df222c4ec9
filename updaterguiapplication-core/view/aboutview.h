#pragma once

#include "view/view.h"

#include <QDialog>

#include <memory>

namespace Ui {
class AboutClass;
} // namespace Ui

class ILocalizationManager;

/// The About dialog (form "AboutClass"): product name, version, legal notice, the note on the
/// signature-verification library and two links to the online help (forum and knowledge base). It
/// changes no settings; OK, the close button and Escape close it.
///
/// The constructor throws RuntimeInitializationException "View signals initialize failed" when a
/// connection fails. GUI thread only.
class AboutView : public QDialog, public View {
    Q_OBJECT
public:
    Q_INVOKABLE explicit AboutView(ILocalizationManager* localizationManager);
    ~AboutView() override;

public slots:
    /// Re-translates the registered widgets, sets the title (translate("AboutWindowTitle")) and the
    /// version.
    void languageChanged() override;
    void setViewModal(bool value) override;
    void showView() override;
    void hideView() override;
    /// QDialog::exec().
    int executeView() override;
    /// Opens the online help at the topic "kb" in the current language.
    void openKnowledgeBase();
    /// Opens the online help at the topic "forum" in the current language.
    void openForum();

private:
    ILocalizationManager* m_localizationManager;
    std::unique_ptr<Ui::AboutClass> m_form;
};
