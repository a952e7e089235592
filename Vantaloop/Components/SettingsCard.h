#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace vl {

// A section of a settings page: the content, as wide as the page, with an inner margin on a
// faint tint of the base colour (5 %) with corners of radius 6.
class SettingsCard final : public QWidget {
    Q_OBJECT
public:
    // Nothing as the base colour: the palette's secondary foreground.
    explicit SettingsCard(QWidget* content, qreal padding = 10, std::optional<QColor> base = std::nullopt,
                          QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QColor background() const;

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentWidth(int cardWidth) const;
    int contentHeight(int contentWidth) const;

    QWidget* content_;
    int padding_;
    std::optional<QColor> base_;
};

// Wraps a view in a card; the content is reparented into it.
SettingsCard* settingsCard(QWidget* content, qreal padding = 10, std::optional<QColor> base = std::nullopt);

} // namespace vl
