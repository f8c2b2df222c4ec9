// The page button: a click reports the button itself, its class name is its own (the product dialog's
// style sheet selects it by that name and draws the selected one dark green), and a caption wider than
// the button is drawn on more than one line.
#include "productcatalogue.h"

#include "application/guiresources.h"
#include "view/applicationsview.h"
#include "view/pageswitchbutton.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PageSwitchButton, AClickReportsTheButtonItself) {
    PageSwitchButton button("Servers", 3, nullptr);
    EXPECT_STREQ(button.metaObject()->className(), "PageSwitchButton");
    EXPECT_EQ(button.pageName(), "Servers");
    EXPECT_EQ(button.pageIndex(), 3);
    EXPECT_EQ(button.checkedCount(), 0);
    QSignalSpy clicked(&button, &PageSwitchButton::btnclicked);
    button.click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<QWidget*>(), &button);
}

class PageButtonDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        registerGuiResources();
        localization = std::make_unique<LocalizationManager>(folder.tables());
        view = std::make_unique<ApplicationsView>(localization.get());
        product_test::fillView(*view);
        view->languageChanged();
        view->refreshPages();
        view->show();
    }

    QImage drawn(const QString& page) const {
        QWidget* button = view->registeredWidgets().value(page + "_button");
        return button->grab().toImage();
    }

    // The rows of the image that hold dark (text) pixels, as runs of rows.
    static int textLines(const QImage& image, QColor background) {
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < image.height(); ++y) {
            bool text = false;
            for (int x = 30; x < image.width() && !text; ++x) // right of the icon
                text = qAbs(QColor(image.pixel(x, y)).lightness() - background.lightness()) > 80;
            if (text && !inLine)
                ++lines;
            inLine = text;
        }
        return lines;
    }

    product_test::ProductFolder folder;
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<ApplicationsView> view;
};

TEST_F(PageButtonDrawing, TheSelectedButtonIsDarkGreenAndTheOthersGrey) {
    EXPECT_EQ(QColor(drawn("Desktops").pixel(2, 2)), QColor(0x01, 0x78, 0x4f));
    EXPECT_EQ(QColor(drawn("Servers").pixel(2, 2)), QColor(0xe5, 0xe5, 0xe5));
}

TEST_F(PageButtonDrawing, ALongCaptionIsDrawnOnTwoLines) {
    const QColor grey(0xe5, 0xe5, 0xe5);
    EXPECT_EQ(textLines(drawn("Gateways"), grey), 2);
    EXPECT_EQ(textLines(drawn("Servers"), grey), 1);
}

} // namespace
