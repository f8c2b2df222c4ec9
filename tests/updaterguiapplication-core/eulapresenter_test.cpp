// The EULA presenter: a view is required; the container builds it with its view (which reads the
// licence text); run() executes the dialog until OK; languageChanged() reaches the view.
#include "dialogtest.h"
#include "fakelocalizationmanager.h"

#include "common/argumentexception.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class EulaPresenterTest : public DialogTest {};

TEST_F(EulaPresenterTest, RequiresAView) {
    try {
        EulaPresenter presenter(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "view");
    }
}

TEST_F(EulaPresenterTest, RunsTheDialogUntilOk) {
    registerProcessor();
    QPlimbPointer<IEulaPresenter> presenter(&container, "*");
    ASSERT_FALSE(presenter.isNull());
    QPointer<QDialog> dialog;
    QTimer::singleShot(50, [&dialog] {
        dialog = qobject_cast<EulaView*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        clickCheckBox(dialog->findChild<QCheckBox*>("checkboxEula"));
        clickCheckBox(dialog->findChild<QCheckBox*>("checkboxPrivacyPolicy"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("buttonOk"), Qt::LeftButton);
    });
    presenter->run();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(storedAgreements().eula);
    presenter.release();
    EXPECT_TRUE(dialog.isNull()); // the view goes with its presenter
}

TEST_F(EulaPresenterTest, PassesALanguageChangeToTheView) {
    FakeLocalizationManager tables;
    tables.texts = {{"buttonOk", "OK"}};
    registerProcessor();
    EulaView view(&tables, &container);
    EulaPresenter presenter(&view);
    tables.texts = {{"buttonOk", "Accept"}};
    presenter.languageChanged();
    EXPECT_EQ(view.findChild<QPushButton*>("buttonOk")->text(), "Accept");
}

} // namespace
