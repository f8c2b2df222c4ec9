// The node load and save helper's own failures (its regular paths run under the three records).
#include "orv_tools/persistent_storage_helper.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Puts a fresh helper into its two failing states, use before Initialize and Initialize with a
// null locator, and checks the code and text of the oru::SystemException each one throws.
TEST(PersistentStorageHelper, RefusesToLoadOrSaveBeforeItIsInitialized) {
    orv_tools::PersistentStorageHelper helper;
    int record = 0;
    for (bool save : {false, true}) {
        try {
            if (save)
                helper.SaveNode("Node", &record, nullptr);
            else
                helper.LoadNode("Node", &record, nullptr);
            // Reached only if the call returned normally; it records the failure without throwing,
            // so the loop still tries the other direction.
            ADD_FAILURE() << "no exception";
        } catch (const oru::SystemException& e) {
            EXPECT_EQ(e.Code(), oru::codes::not_initialized);
            EXPECT_STREQ(e.File(), "orv_tools/persistent_storage_helper");
            oru::wstring_t text;
            e.Describe(text);
            // Describe appends the code in hex and its name to the message, here 0x8000006b for
            // not_initialized.
            EXPECT_EQ(QString::fromUtf16(text.c_str()).toStdString(),
                      "PersistentStorageHelper not initialized: 0x8000006b (Not initialized)");
        }
    }
}

TEST(PersistentStorageHelper, NeedsThePersistentStorageOfTheLocator) {
    orv_tools::PersistentStorageHelper helper;
    try {
        helper.Initialize(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const oru::SystemException& e) {
        EXPECT_EQ(e.Code(), oru::codes::invalid_argument);
        // Message() is compared without the code suffix that Describe adds.
        EXPECT_EQ(QString::fromUtf16(e.Message().c_str()),
                  QStringLiteral("IPersistentStorage is not available"));
    }
}

} // namespace
