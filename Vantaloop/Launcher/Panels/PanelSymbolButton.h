#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vl {

// A borderless button showing one of our symbols at caption size with 3 points of padding;
// the whole padded square takes clicks. Used for the panel headers' controls.
class PanelSymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSymbolSide = 11;
    static constexpr int kPadding = 3;

    PanelSymbolButton(const QString& symbol, QWidget* parent = nullptr);
    void setColor(const QColor& colour);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor colour_ = Qt::white;
};

} // namespace vl
