// The Orv presenter: a view is required; the container builds it with its view (which reads the Orv
// text); run() executes the dialog until Cancel; languageChanged() reaches the view.
#include "dialogtest.h"
#include "fakelocalizationmanager.h"

#include "common/argumentexception.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class OrvPresenterTest : public DialogTest {};

TEST_F(OrvPresenterTest, RequiresAView) {
    try {
        OrvPresenter presenter(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "view");
    }
}

TEST_F(OrvPresenterTest, RunsTheDialogUntilCancel) {
    registerProcessor();
    QPlimbPointer<IOrvPresenter> presenter(&container, "*");
    ASSERT_FALSE(presenter.isNull());
    QPointer<QDialog> dialog;
    QTimer::singleShot(50, [&dialog] {
        dialog = qobject_cast<OrvView*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTest::mouseClick(dialog->findChild<QPushButton*>("buttonCancel"), Qt::LeftButton);
    });
    presenter->run();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(storedAgreements().orvWasSet);
    presenter.release();
    EXPECT_TRUE(dialog.isNull()); // the view goes with its presenter
}

TEST_F(OrvPresenterTest, PassesALanguageChangeToTheView) {
    FakeLocalizationManager tables;
    tables.texts = {{"buttonOk", "OK"}};
    registerProcessor();
    OrvView view(&tables, &container);
    OrvPresenter presenter(&view);
    tables.texts = {{"buttonOk", "Accept"}};
    presenter.languageChanged();
    EXPECT_EQ(view.findChild<QPushButton*>("buttonOk")->text(), "Accept");
}

} // namespace
