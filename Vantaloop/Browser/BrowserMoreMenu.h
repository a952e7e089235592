#pragma once

#include "Base/Clock.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace vl {

class BrowserMenuButton;
class WebViewModel;

// The popup of the toolbar's more button: the page zoom and the link's actions. The zoom
// follows the slider live and is stored once the slider settles.
class BrowserMoreMenu final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> setAsDefault;
        std::function<void()> copyURL;
        std::function<void()> clearData;
        std::function<void()> clearAllData;
        std::function<void(double zoom)> storeZoom;
    };

    BrowserMoreMenu(WebViewModel& model, Actions actions, QWidget* parent = nullptr);
    ~BrowserMoreMenu() override;

    // Opens below the anchor's bottom edge (the popup closes itself on a click outside).
    void popUp(const QWidget* anchor);
    QSlider* slider() const { return slider_; }
    void setZoom(double zoom);
    QList<BrowserMenuButton*> entries() const { return entries_; }

    static constexpr double settleSeconds = 0.4;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyTheme();
    void zoomChanged(double zoom);
    void storePendingZoom();

    WebViewModel& model_;
    Actions actions_;
    QSlider* slider_ = nullptr;
    QLabel* title_ = nullptr;
    QList<QLabel*> letters_;
    QList<BrowserMenuButton*> entries_;
    std::optional<double> pendingZoom_;
    TimerHandle settle_;
};

} // namespace vl
