#pragma once

#include "Launcher/Data/LinkData.h"

#include <QList>

namespace vl::linkordering {

// The apps list: applications first (then by kind), then the case-folded name in the
// user's locale, then the path, so any mix of records has one defined order.
bool appsListLess(const LinkData& a, const LinkData& b);
// A panel: by order index, then path.
bool panelLess(const LinkData& a, const LinkData& b);
// Search candidates: by case-folded name, then path.
bool nameLess(const LinkData& a, const LinkData& b);

// Sorts with one of the orders above.
void sort(QList<LinkData>& records, bool (*less)(const LinkData&, const LinkData&));

} // namespace vl::linkordering
