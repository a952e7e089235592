#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace vl {

// A square launcher control: a rounded rectangle in the panel background colour holding one of
// our own symbols in the panel text colour. A dimmed control is drawn at 0.4 and takes no clicks.
class LauncherControlButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        int symbolSize = 16;
        QColor fill = Qt::white;
        double fillOpacity = 0.1;
        QColor symbolColor = Qt::white;
    };

    LauncherControlButton(int side, Look look, QWidget* parent = nullptr);

    void setLook(Look look);
    const Look& look() const { return look_; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }

    QSize sizeHint() const override { return {side_, side_}; }

    static constexpr double hideOpacity = 0.4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
    Look look_;
    bool dimmed_ = false;
};

} // namespace vl
