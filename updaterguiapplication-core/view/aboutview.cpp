/*
 * Runs the About dialog: two buttons open help topics in the current language, and a language
 * change refreshes the texts. The constructor fills the registry but leaves the title and the
 * version to languageChanged, so that slot has to run once before the dialog is shown.
 */
#include "view/aboutview.h"

#include "shared/connectioncheck.h"
#include "shared/editionicon.h"

#include "ui_aboutview.h"

#include "localization/ilocalizationmanager.h"

#include <QFont>

namespace {

const char version[] = "4.1.0.474";

} // namespace

AboutView::AboutView(ILocalizationManager* localizationManager)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager)
    , m_form(std::make_unique<Ui::AboutClass>()) {
    m_form->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ConnectionCheck check;
    check << connect(localizationManager, &ILocalizationManager::languageChanged, this,
                     &AboutView::languageChanged);
    check << connect(m_form->ButtonForum, &QPushButton::clicked, this, &AboutView::openForum);
    check << connect(m_form->ButtonBase, &QPushButton::clicked, this, &AboutView::openKnowledgeBase);
    check.requireAll("View signals initialize failed");

    // The version label stays out of the registry: its text is no translation, and languageChanged
    // sets it itself.
    registry.insert(QStringLiteral("labelAbout"), m_form->labelAbout);
    registry.insert(QStringLiteral("labelCryptoC"), m_form->labelCryptoC);
    registry.insert(QStringLiteral("Ok"), m_form->Ok);
    registry.insert(QStringLiteral("labelBuild"), m_form->labelBuild);
    registry.insert(QStringLiteral("ButtonForum"), m_form->ButtonForum);
    registry.insert(QStringLiteral("ButtonBase"), m_form->ButtonBase);

    // The later calls win: setPixelSize(12) replaces the point size of 12, so the text is 12
    // pixels high.
    QFont font(QStringLiteral("Tahoma"), 12);
    font.setFamily(QStringLiteral("MS Shell Dlg 2"));
    font.setPixelSize(12);
    m_form->labelAbout->setFont(font);
    m_form->labelCryptoC->setFont(font);

    setWindowIcon(editionIcon());
}

// Defined here because m_form needs the complete Ui::AboutClass to delete it, and the header only
// declares that type.
AboutView::~AboutView() = default;

void AboutView::languageChanged() {
    retranslate(m_localizationManager);
    setWindowTitle(m_localizationManager->translate(QStringLiteral("AboutWindowTitle"), QString()));
    m_form->label->setText(QString::fromLatin1(version));
}

void AboutView::setViewModal(bool value) {
    setModal(value);
}

void AboutView::showView() {
    show();
}

void AboutView::hideView() {
    hide();
}

int AboutView::executeView() {
    return executeDialog(this);
}

void AboutView::openKnowledgeBase() {
    openHelpLink(m_localizationManager->language(), "kb");
}

void AboutView::openForum() {
    openHelpLink(m_localizationManager->language(), "forum");
}
