#pragma once

#include "Store/FocusExcludeApp.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QScrollArea;
class QLabel;

namespace vl {

class SelectAddButton;

// The exclusion list of the Focus settings page: the applications Focus leaves alone, an add
// button that offers the installed applications, and per entry a button that switches the
// exclusion off (kept in the list, marked as off) or on again. Entries are never deleted.
// Every change goes to the store and is followed by a reload of the shared list.
class FocusExcludeSection final : public QWidget {
    Q_OBJECT
public:
    FocusExcludeSection(const QColor& color, qreal fontSize, QWidget* parent = nullptr);

    // The add flow's second half: the chosen application's desktop entry (nothing: cancelled).
    void addChosenApplication(const std::optional<QString>& desktopFilePath);
    // The row button's flow for one entry.
    void toggle(const FocusExcludeApp& app);

    SelectAddButton* addButton() const { return addButton_; }
    // The list's scroll area while five or more entries are shown; otherwise nothing.
    QScrollArea* scrollArea() const { return scroll_; }
    // The row buttons, in list order.
    QList<QAbstractButton*> rowButtons() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void chooseApplication();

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

// The title Focus stores for a chosen application: the desktop entry's Name, else its file name.
QString excludedAppTitle(const QString& desktopFilePath);

} // namespace vl
