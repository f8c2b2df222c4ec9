// The push buttons whose style gives them black text look disabled when they are: their label drawn grey,
// as the licence dialog's OK (styled by the palette) is, and black again once enabled. Asked of the
// pixels of each button as it is drawn.
#include "dialogfixture.h"
#include "screenshot.h"

#include "view/applicationsview.h"
#include "view/eulaview.h"
#include "view/reportview.h"

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace dialog_test;

// The darkest grey of the button's label: the middle band of the button, where its text is drawn.
int darkestOfLabel(QPushButton* button) {
    QCoreApplication::processEvents();
    const QImage image = button->grab().toImage();
    int darkest = 255;
    for (int y = image.height() / 2 - 3; y <= image.height() / 2 + 3; ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

class DisabledButtonsTest : public DialogTest {};

TEST_F(DisabledButtonsTest, ABlackLabelTurnsGreyWhileItsButtonIsDisabled) {
    start();
    ApplicationsView products(localization);
    ReportView report(localization);
    EulaView eula(localization, container.get());
    const struct {
        const char* name;
        QWidget* dialog;
    } dialogs[] = {{"settings", settingsView()},
                   {"schedule", shedulerView()},
                   {"products", &products},
                   {"report", &report},
                   {"eula", &eula}};
    int checked = 0;
    for (const auto& d : dialogs) {
        d.dialog->show();
        for (QPushButton* button : d.dialog->findChildren<QPushButton*>()) {
            const QString name = button->objectName();
            if (button->isHidden() ||
                !QStringList{"Ok", "Cancel", "Apply", "clearReport", "buttonOk"}.contains(name))
                continue;
            SCOPED_TRACE(std::string(d.name) + ": " + name.toStdString());
            button->setEnabled(true);
            EXPECT_LT(darkestOfLabel(button), 64);
            button->setEnabled(false);
            EXPECT_GT(darkestOfLabel(button), 96);
            button->setEnabled(true);
            ++checked;
        }
        d.dialog->hide();
    }
    EXPECT_EQ(checked, 11); // four of settings, two of the schedule, three of products, report, eula
    changeLanguage();
    settingsView()->show();
    settingsView()->findChild<QPushButton*>("Apply")->setEnabled(false);
    saveScreenshot(settingsView(), "settings_apply_disabled");
}

} // namespace
