#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QTimer;

namespace vl {

class CommonButton;
class GlowWheel;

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
    double angle_ = 0;
    double startAngle_ = 0; // where the turn stood when it last paused
    QElapsedTimer clock_;
    QTimer* tick_ = nullptr;
    // Worked out once per colour and pixel ratio; each frame only turns it.
    std::unique_ptr<GlowWheel> wheel_;
    qreal wheelRatio_ = 0;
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
