// The About presenter: its required arguments in their order, the modal view, run() executing the dialog,
// and the container building the presenter with its view, which goes with it.
#include "dialogtest.h"

#include "common/argumentexception.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AboutPresenterTest : public DialogTest {};

TEST_F(AboutPresenterTest, RequiresTheViewTheModelAndTheBindingInThisOrder) {
    AboutView view(localization);
    UpdaterConfigurationModel model;
    GuiBinding binding;
    const struct {
        AboutView* view;
        IUpdaterConfigurationModel* model;
        GuiBinding* binding;
        const char* missing;
    } cases[] = {
        {nullptr, nullptr, nullptr, "view"},
        {&view, nullptr, nullptr, "model"},
        {&view, &model, nullptr, "guiBinding"},
        {nullptr, &model, &binding, "view"},
    };
    for (const auto& c : cases) {
        try {
            AboutPresenter presenter(c.view, c.model, c.binding, &container);
            ADD_FAILURE() << "no exception for " << c.missing;
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), c.missing);
        }
    }
    EXPECT_FALSE(view.isModal());
    AboutPresenter presenter(&view, &model, &binding, nullptr); // the container is not kept
    EXPECT_TRUE(view.isModal());
}

TEST_F(AboutPresenterTest, IsBuiltWithItsViewAndRunsTheDialogModally) {
    QPlimbPointer<IAboutPresenter> presenter(&container, "*");
    ASSERT_FALSE(presenter.isNull());
    QDialog* dialog = nullptr;
    QTimer::singleShot(50, [&dialog] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog)
            QTest::mouseClick(dialog->findChild<QPushButton*>("Ok"), Qt::LeftButton);
    });
    presenter->run();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(qobject_cast<AboutView*>(dialog));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    const QPointer<QDialog> built = dialog;
    presenter.release();
    EXPECT_TRUE(built.isNull()); // the view goes with its presenter
}

} // namespace
