#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace vl::SpaceWidgets {

// Base font size of the Space pages and the snapshot dialog.
inline constexpr qreal fz = 12;

// A label that shows its text as plain text (names and paths come from outside).
QLabel* plainLabel(const QString& text, qreal size, QWidget* parent, bool secondary = false,
                   QFont::Weight weight = QFont::Normal);

// One line of outside text, as plain text, that gives way when its row is narrower than the
// text: the end (or the middle) becomes "…" and the tooltip shows the whole text.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent);

    QString fullText() const { return full_; }
    bool isElided() const { return text() != line_; }
    // The tooltip shows the whole text also when it fits.
    void setAlwaysTipped(bool always);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateShown();

    QString full_;
    QString line_; // what the one line shows of it: breaks and tabs as spaces, held to a shown length
    Qt::TextElideMode mode_;
    bool alwaysTipped_ = false;
};

// plainLabel's look on an ElidedLabel.
ElidedLabel* elidedLabel(const QString& text, qreal size, QWidget* parent, Qt::TextElideMode mode,
                         bool secondary = false, QFont::Weight weight = QFont::Normal);

// Puts a list of rows into the layout: as it is below five rows, else in a scroll area 140
// points high, which keeps the window's height bounded.
void addBoundedList(QVBoxLayout* layout, QWidget* rows, int rowCount);

} // namespace vl::SpaceWidgets
