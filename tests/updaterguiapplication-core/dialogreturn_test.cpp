// Return in every dialog of the edition, pressed where the dialog has its focus once it is shown, as a
// user does: it presses the dialog's OK (or nothing while that is disabled), never Cancel, and never
// rejects. Return in the ticked agreement dialogs is in their own tests and through their start in a
// process of their own (agreementstart_test.cpp); the stop question of a running update is the main
// presenter's (updaterapplicationpresenteroperations_test.cpp).
#include "dialogfixture.h"

#include "view/aboutview.h"
#include "view/applicationsview.h"
#include "view/eulaview.h"
#include "view/orvview.h"
#include "view/reportview.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace dialog_test;

class DialogReturnTest : public DialogTest {
protected:
    // Shows the dialog, presses Return where its focus is and answers the names of the buttons that it
    // clicked, joined by ",". A Cancel of the agreement dialogs would end the process: its slot is taken off
    // first, so that such a click fails the test instead.
    std::string pressReturn(QDialog* dialog) {
        if (auto* cancel = dialog->findChild<QPushButton*>("buttonCancel"))
            QObject::disconnect(cancel, &QPushButton::clicked, dialog, nullptr);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QStringList clicked;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            QObject::connect(button, &QPushButton::clicked, dialog,
                             [&clicked, button] { clicked.append(button->objectName()); });
        QSignalSpy rejected(dialog, &QDialog::rejected);
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
        EXPECT_EQ(rejected.count(), 0);
        return clicked.join(',').toStdString();
    }
};

TEST_F(DialogReturnTest, ReturnPressesOkOrNothingAndNeverCancel) {
    start();
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* clicked; // by Return
    } cases[] = {
        {"about", [this] { return std::make_unique<AboutView>(localization); }, "Ok"},
        {"report", [this] { return std::make_unique<ReportView>(localization); }, "Ok"},
        {"products", // Apply, its default button, is disabled when it opens
         [this] {
             auto view = std::make_unique<ApplicationsView>(localization);
             view->disableApplyButton();
             return view;
         },
         ""},
        {"eula, nothing ticked", [this] { return std::make_unique<EulaView>(localization, container.get()); },
         ""},
        {"orv, nothing ticked", [this] { return std::make_unique<OrvView>(localization, container.get()); },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = c.make();
        EXPECT_EQ(pressReturn(dialog.get()), c.clicked);
    }

    // The settings dialog: Apply, its default button, is disabled when it opens, and the focus is on the
    // first page button after the current page's, which Return presses as any focused button.
    EXPECT_EQ(pressReturn(settingsView()), "PageConnections");
    EXPECT_TRUE(settingsView()->isVisible());
    settingsView()->hide();
    // The schedule's OK, with a weekday ticked (else it asks for one and stays).
    shedulerView()->findChild<QCheckBox*>("Monday")->setChecked(true);
    QSignalSpy accepted(shedulerView(), &QDialog::accepted);
    EXPECT_EQ(pressReturn(shedulerView()), "Ok");
    EXPECT_EQ(accepted.count(), 1);
}

} // namespace
