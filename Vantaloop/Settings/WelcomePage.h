#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class QTimer;

namespace vl {

class CommonButton;

// A slowly turning, softly glowing colour wheel behind the app icon.
class WelcomeGlow final : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeGlow(QWidget* parent = nullptr);
    ~WelcomeGlow() override;

    double rotationAngle() const { return angle_; }
    // One full turn every 8 seconds while the glow is shown.
    void startAnimation();
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The wheel at angle 0, drawn once per colour and pixel ratio; each frame turns it.
    static QImage drawWheel(const QSize& size, qreal pixelRatio, const QColor& accent);
    // Reads the wheel into the tables a frame is looked up from; the painter's transformed
    // drawing would wake its worker threads on every frame.
    void prepareTurn(const QImage& wheel);

    double angle_ = 0;
    double startAngle_ = 0; // where the turn stood when it last paused
    QElapsedTimer clock_;
    QTimer* tick_ = nullptr;
    std::vector<QRgb> polar_;            // the wheel's colours by radius row and angle step
    std::vector<std::uint32_t> pixelOf_; // the frame's pixels that the glow reaches
    std::vector<std::uint32_t> rowOf_;   // per pixel: the start of its radius row in polar_
    std::vector<std::uint16_t> angleOf_; // per pixel: its angle step
    QImage frame_;                       // the turned wheel, drawn each frame
};

// The first page of a first run: the icon over the glow, the greeting and the start button.
class WelcomePage final : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePage(qreal fz = 12, QWidget* parent = nullptr);

    QString greeting() const;
    CommonButton* startButton() const { return start_; }
    WelcomeGlow* glow() const { return glow_; }

signals:
    void next();

private:
    WelcomeGlow* glow_;
    CommonButton* start_;
};

} // namespace vl
