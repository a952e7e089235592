#pragma once

#include "Services/AppIcon.h"

#include <QWidget>

namespace vl {

// The offered app icons side by side; the chosen one is outlined in the accent colour.
// An icon whose image is missing shows as a grey tile and can still be chosen.
class IconPicker final : public QWidget {
    Q_OBJECT
public:
    IconPicker(int tileSize, const AppIcon& selected, QWidget* parent = nullptr);

    AppIcon selected() const { return selected_; }
    // The tile of one icon (its object name is the icon's asset name).
    QWidget* tile(const QString& assetName) const;

signals:
    // Every click, also on the icon already chosen.
    void chosen(const AppIcon& icon);

private:
    void choose(const AppIcon& icon);

    AppIcon selected_;
};

} // namespace vl
