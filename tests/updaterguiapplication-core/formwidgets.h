// The check of a designer form against its design: every listed widget under its name, of its exact
// class, below its parent, at its place.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>

struct FormWidget {
    const char* name;
    const char* className;
    const char* parent;
    QRect geometry;             // null: placed by a layout
    const char* text = nullptr; // the design text, when the check includes it
};

template <std::size_t N>
void expectFormWidgets(const QWidget* form, const FormWidget (&widgets)[N]) {
    for (const FormWidget& expected : widgets) {
        SCOPED_TRACE(expected.name);
        const QWidget* found = form->findChild<QWidget*>(QString::fromLatin1(expected.name));
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->metaObject()->className(), expected.className);
        ASSERT_NE(found->parentWidget(), nullptr);
        EXPECT_EQ(found->parentWidget()->objectName(), expected.parent);
        if (!expected.geometry.isNull()) {
            EXPECT_EQ(found->geometry(), expected.geometry);
        }
        if (expected.text) {
            EXPECT_EQ(found->property("text").toString(), expected.text);
        }
    }
}
