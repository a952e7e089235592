#pragma once

#include <QString>
#include <QUuid>

namespace vl {

// One entry of the Focus exclusion list. `id` is made anew at every read of the list:
// it names the entry on screen, not the stored row.
struct FocusExcludeApp {
    QUuid id;
    QString title;
    QString bundleId;
    bool enabled = true;
};

} // namespace vl
