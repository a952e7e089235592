#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace vl {

class CustomSlider;

// The mouse tab's section with the gesture distance (10 to 200 points in steps of 10) and the
// opacity of the drawn path (0 to 100 % in steps of 5 %). Each value the user picks is stored
// 0.1 above what is shown and announced with "SwiftMouseConfigChanged".
class SwiftMouseGeneralSection final : public QWidget {
    Q_OBJECT
public:
    SwiftMouseGeneralSection(const QColor& color, qreal fz, double distance, double pathOpacity,
                             QWidget* parent = nullptr);

    double distance() const { return distance_; }
    double pathOpacity() const { return pathOpacity_; }
    // The page's values changed elsewhere; stores nothing.
    void setValues(double distance, double pathOpacity);

    // Store shown value + 0.1 and post the notification.
    static void saveDistance(double shown);
    static void savePathOpacity(double shown);
    // "<label>: 20" and "<label>: 75%".
    static QString distanceText(double shown);
    static QString pathOpacityText(double shown);

    CustomSlider* distanceSlider() const { return distanceSlider_; }
    CustomSlider* opacitySlider() const { return opacitySlider_; }
    QLabel* distanceLabel() const { return distanceLabel_; }
    QLabel* opacityLabel() const { return opacityLabel_; }

signals:
    void valuesChanged(double distance, double pathOpacity);

private:
    double distance_;
    double pathOpacity_;
    CustomSlider* distanceSlider_;
    CustomSlider* opacitySlider_;
    QLabel* distanceLabel_;
    QLabel* opacityLabel_;
};

} // namespace vl
