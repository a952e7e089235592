#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Window/LauncherSearchRules.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QScrollArea;

namespace vl {

class LauncherControlButton;
class PanelEnvironment;
class SearchFieldState;
class SearchInputView;
class SearchResultGrid;

// The launcher's search: a back button and the search box at the top, below them the tiles of
// the links whose name or title contains the query, prefix matches first, or the not-found text.
// Arrows, Tab and Enter act on the selected tile; a click beside everything hides the launcher.
class LauncherSearchView final : public QWidget {
    Q_OBJECT
public:
    LauncherSearchView(PanelEnvironment& env, SearchFieldState& search, QWidget* parent = nullptr);

    // The current results in order (a copy; the view itself keeps positions only).
    QList<LinkData> results() const;
    int resultCount() const { return int(order_.size()); }
    // The query the grid's results were made for.
    const QString& shownQuery() const { return shownQuery_; }
    int selectedIndex() const { return selectedIndex_; }
    bool isSearchMode() const { return isSearchMode_; }
    int gridColumns() const { return columns_; }
    SearchScope scope() const { return scope_; }
    SearchInputView* searchBox() const { return searchBox_; }
    SearchResultGrid* grid() const { return grid_; }
    // How many times the model's changes were taken in (a burst of them counts once).
    int modelRefreshCount() const { return modelRefreshCount_; }

    // Shown again (a new showing, or back from another mode): selection and scroll start over,
    // the applications are rescanned and missing icons checked once more.
    void cameIntoView();

    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionLeft();
    void moveSelectionRight();
    void submitSelection();
    void updateGridColumns(double width);
    // Takes in the model's changes soon (a burst of them at once).
    void refreshResults();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The not-found text follows the theme.
    void applyNotFoundLook();
    void viewportResized();
    void onAppearRefresh();
    void checkMissingIcons();
    void queryChanged();
    // The results for the query from the index as it stands.
    void recompute();
    // The same after taking in the model's changes.
    void recomputeFromModel();
    // Brings the index up to date with the model; true when its texts or members changed.
    bool takeModelChanges();
    void showSelection();
    void openResult(const LinkData& link);

    PanelEnvironment& env_;
    SearchFieldState& search_;
    SearchScope scope_;
    SearchIndex index_;
    // The model's texts version and the scope the index was last checked against: while both
    // hold, a burst of changes cannot have touched the index.
    std::optional<std::pair<quint64, SearchScope>> indexedTexts_;
    bool modelStale_ = true;
    bool refreshPending_ = false;
    int modelRefreshCount_ = 0;
    TimerHandle refreshTimer_;
    bool resultsStale_ = false; // a change arrived while hidden
    QList<LinkData> candidates_;
    std::vector<int> order_;
    QString shownQuery_;
    int selectedIndex_ = 0;
    bool isSearchMode_ = false;
    bool iconCheckPerformed_ = false;
    int columns_ = 5;
    LauncherControlButton* back_ = nullptr;
    SearchInputView* searchBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SearchResultGrid* grid_ = nullptr;
    QLabel* notFound_ = nullptr;
    Observation scopeObservation_;
};

} // namespace vl
