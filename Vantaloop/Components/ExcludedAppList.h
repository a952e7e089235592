#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace vl {

class SelectAddButton;

// One entry of an exclusion list: an application by its desktop-file id.
struct ExcludedAppEntry {
    QString title;
    QString bundleId;
    bool enabled = true;
};

// The exclusion list of a settings page: a heading with an add button, and a card with one
// row per application (icon, title, a button that switches the exclusion off or on again; a
// switched-off entry stays, without its colour). From five entries on the rows scroll. The
// owner fills it and answers the two buttons.
class ExcludedAppList : public QWidget {
    Q_OBJECT
public:
    ExcludedAppList(const QColor& color, qreal fontSize, QWidget* parent = nullptr);

    void setEntries(const QList<ExcludedAppEntry>& entries);

    SelectAddButton* addButton() const { return addButton_; }
    // The list's scroll area while five or more entries are shown; otherwise nothing.
    QScrollArea* scrollArea() const { return scroll_; }
    // The row buttons, in list order.
    QList<QAbstractButton*> rowButtons() const;

signals:
    void addClicked();
    void toggleClicked(const vl::ExcludedAppEntry& entry);

private:
    QColor color_;
    qreal fontSize_;
    SelectAddButton* addButton_;
    QVBoxLayout* cardLayout_;
    QWidget* listHolder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// The switch of one row: a filled circle with a minus while the exclusion is on, a plus when off.
class ExcludeToggleButton final : public QAbstractButton {
    Q_OBJECT
public:
    ExcludeToggleButton(bool enabled, qreal fontSize, QWidget* parent = nullptr);
    bool showsMinus() const { return enabled_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool enabled_;
    qreal fontSize_;
};

// The Name and Icon keys of a desktop entry's main group (empty when unreadable).
struct DesktopEntryFields {
    QString name;
    QString icon;
};
DesktopEntryFields readDesktopEntry(const QString& path);

} // namespace vl
