// The compiled-in images: every path of the edition's table, stored uncompressed in a resource file of
// format version 2, and the animation strip of eight distinct frames.
#include "application/guiresources.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QResource>
#include <QSize>

#include <gtest/gtest.h>

namespace {

const char* const iconFiles[] = {
    "Option1.png",       "Option2.png",       "Option3.png",       "Option4.png", "ico_update_16.png",
    "ico_update_48.png", "ani_update_16.png", "ani_update_32.png", "Group1.png",  "Group2.png",
    "Group3.png",        "Group4.png",        "Group5.png",        "Group6.png",  "Group7.png",
    "Icn_Select.png",    "Icn_DeSelect.png"};
// Resource paths are matched literally, so the spelling "backgound" is part of the name and must
// agree with the resource file.
const char* const backgroundFiles[] = {"header_backgound.png", "footer_backgound.png",
                                       "footer_backgound_long.png", "UPD_Logo.png", "TL_Logo.png"};

// A failed ASSERT leaves only this function, so the calling loop goes on to the next image.
// Loading the image as well shows that the data can be decoded, not merely that an entry exists.
void expectImage(const QString& path) {
    const QResource resource(path);
    ASSERT_TRUE(resource.isValid()) << qPrintable(path);
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << qPrintable(path);
    const QImage image(path);
    EXPECT_FALSE(image.isNull()) << qPrintable(path);
}

TEST(GuiResources, HoldEveryImageOfTheTableUncompressed) {
    // Each case registers the images itself, because ctest runs every case in a process of its
    // own.
    registerGuiResources();
    for (const char* name : iconFiles)
        expectImage(QStringLiteral(":/Icons/UPD_Images/") + name);
    for (const char* name : backgroundFiles)
        expectImage(QStringLiteral(":/Backgrounds/UPD_Images/") + name);
    EXPECT_EQ(QImage(":/Icons/UPD_Images/ico_update_16.png").size(), QSize(16, 16));
    EXPECT_EQ(QImage(":/Icons/UPD_Images/ico_update_48.png").size(), QSize(48, 48));
    EXPECT_TRUE(QIcon(":/Icons/UPD_Images/ico_update_48.png").availableSizes().contains(QSize(48, 48)));
}

TEST(GuiResources, AnimationStripHoldsEightDistinctFrames) {
    registerGuiResources();
    const QImage strip(":/Icons/UPD_Images/ani_update_16.png");
    // Eight frames of 16 pixels side by side make 128. This must hold before cutting, since copy
    // fills any area outside the image with blank pixels instead of failing.
    ASSERT_EQ(strip.size(), QSize(128, 16));
    QList<QImage> frames;
    for (int i = 0; i < 8; ++i)
        frames.append(strip.copy(16 * i, 0, 16, 16));
    for (int i = 0; i < 8; ++i) {
        // Starting at i + 1 compares each pair once, 28 in all, and never a frame with itself.
        for (int j = i + 1; j < 8; ++j)
            EXPECT_NE(frames[i], frames[j]) << i << " " << j;
    }
    // The larger strip has the same layout, 8 times 32 pixels; only its size is checked.
    EXPECT_EQ(QImage(":/Icons/UPD_Images/ani_update_32.png").size(), QSize(256, 32));
}

TEST(GuiResources, AreWrittenInFormatVersionTwo) {
    // The version is read from the generated source in the build folder, so this case needs the
    // build tree, and the path depends on the name of the library's folder there.
    QFile generated(GUI_BUILD_DIR "/updaterguiapplication-core/qrc_guiresources.cpp");
    ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
    EXPECT_TRUE(generated.readAll().contains("int version = 2;"));
}

} // namespace
