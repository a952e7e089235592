#pragma once

#include "Services/MakerLinks.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace vl {

// The About page of the app settings: icon, name and version, the update check, the
// maker's pages (rows without an address set are left out) and the copyright line.
class AboutPage final : public QWidget {
    Q_OBJECT
public:
    AboutPage(std::function<void()> checkNow, QWidget* parent = nullptr);

    // Opens the link's address; nothing when it has none.
    static void open(MakerLink link);

    // None on a build without an update site.
    QAbstractButton* checkNowButton() const { return checkNow_; }
    QAbstractButton* linkRow(MakerLink link) const;

private:
    QAbstractButton* checkNow_ = nullptr;
};

} // namespace vl
