#pragma once

#include <QWidget>

namespace vl {

// A compact two-way switch between automatic (left) and custom (right).
class CustomPicker final : public QWidget {
    Q_OBJECT
public:
    // `fontSize` is the row's font size; the segments use 2 points less.
    CustomPicker(qreal fontSize, bool automatic, QWidget* parent = nullptr);

    bool selection() const { return automatic_; }
    void setSelection(bool automatic);
    QRectF segmentRect(bool automatic) const;

    QSize sizeHint() const override;

signals:
    // Every click writes; selectionChanged only follows a real change.
    void selectionWritten(bool automatic);
    void selectionChanged(bool automatic);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF segmentSize(const QString& text) const;

    bool automatic_;
};

} // namespace vl
