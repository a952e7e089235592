#pragma once

#include "Base/NotificationCenter.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Store/PanelTable.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTimer;

namespace vl {

class LauncherControlButton;
class PanelColumnPlaceholder;
class PanelEnvironment;
class SearchFieldState;
class SearchInputView;

// What the launcher shows in launcher and panel-editing mode: the loading text while the
// model loads, else the top bar (editing, search or add-panel, the search box, Focus, Space)
// above the row of panel columns, with the apps column at its start while editing. The row is
// as wide as its columns but never wider than the space it is given: beyond that it scrolls.
// A row far wider than that is first built with stand-ins of the columns' sizes beyond the view;
// those columns are built as they scroll near, and the rest a few at a time once it has shown.
class LauncherMainView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TabKeyType tabKey = TabKeyType::bidirectional;
        bool isSpaceEnabled = true;
        std::function<void()> startAddPanel;
        // The largest size the view may take, as setMaxContentSize.
        QSize maxContentSize{4000, 4000};
    };

    LauncherMainView(PanelEnvironment& env, SearchFieldState& search, Inputs inputs,
                     QWidget* parent = nullptr);

    // Shown again (a new showing, or back from another mode): what a new view reads at its
    // start is read again.
    void cameIntoView();
    void setTabKey(TabKeyType tabKey);
    void setSpaceEnabled(bool enabled);
    // The largest size the view may take (the screen's visible frame less the padding).
    void setMaxContentSize(const QSize& size);
    QSize sizeHint() const override;

    // The tallest height any column reported (0 when none).
    int tallestPanel() const { return tallest_; }
    // Whether a column still waits to be built (a stand-in of its size holds its place).
    bool hasUnbuiltColumns() const;
    bool isLoading() const;
    SearchInputView* searchBox() const { return searchBox_; }
    QList<QWidget*> panelColumns() const { return columns_; }
    QWidget* appsColumn() const { return appsColumn_; }
    LauncherControlButton* button(const QString& symbol) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The columns still waiting are built only while this view shows: put away for the search,
    // they would take the interface thread from the keys typed into it.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void panelHeightChanged();

private:
    void rebuild();
    void measurePanels();
    void rebuildTopBar();
    void rebuildRow();
    // A column for the panel, with the connections the row keeps to it.
    QWidget* makeColumn(const PanelTable& panel);
    // A stand-in for the panel's column, or none where its size is not known unbuilt.
    PanelColumnPlaceholder* makePlaceholder(qint64 panelId);
    // Replaces the stand-in with the column, in its place.
    void buildColumn(PanelColumnPlaceholder* placeholder);
    // Builds the stand-ins in the viewport or within half a viewport of it.
    void buildColumnsNearView();
    // Builds stand-ins for a few milliseconds, and again on the next turn until none is left.
    void buildColumnsSlice();
    void appsColumnGone(QWidget* column);
    // Sizes the scrolling row to its columns within the largest size.
    void fitRow();
    // Sizes the scroll area to the row and shows it unless the row is empty.
    void applyRowSize();
    void refreshLooks();
    void styleScrollBars();
    // Scrolls the row so that the column shows whole, and the leftmost column shown too.
    void revealColumn(QWidget* column);
    void toggleFocus();
    void searchTextChanged(const QString& text);
    QSize rowSize() const;

    PanelEnvironment& env_;
    SearchFieldState& search_;
    Inputs inputs_;
    QSize maxContent_{4000, 4000};
    bool isFocusEnabled_ = false;
    QWidget* loading_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* topBar_ = nullptr;
    QScrollArea* rowScroll_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    SearchInputView* searchBox_ = nullptr;
    QList<QWidget*> columns_;
    QHash<qint64, QPointer<QWidget>> columnsById_;
    QPointer<QWidget> appsColumn_; // also while it slides out
    QList<LauncherControlButton*> buttons_;
    int tallest_ = 0;
    bool heightQueued_ = false;
    QTimer* columnSlices_ = nullptr;
    bool windowPainted_ = false; // the window has painted since it was last shown
    LauncherMode builtMode_ = LauncherMode::launcher;
    QList<qint64> builtPanels_;
    bool builtLoading_ = true;
    std::optional<bool> topBarEditing_; // whether the top bar was last built for panel editing
    std::optional<bool> rowEditing_;    // and the row
    Observation focusObservation_;
};

} // namespace vl
