#pragma once

#include <QString>

/// One "updates" item of a catalogue element: the update tree, the component and the App filter text
/// (each empty when missing).
struct UpdatesItem {
    QString tree;
    QString component;
    QString App;
};
