#pragma once

#include <QString>

/// One "updates" item of a "fidgeties" list: an extra component keyed by its update tree.
struct FidgetyItem {
    QString tree;
    QString component;
};
