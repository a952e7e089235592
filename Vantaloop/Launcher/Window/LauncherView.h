#pragma once

#include "Base/NotificationCenter.h"
#include "Launcher/Appearance/LauncherLegibility.h"
#include "Launcher/Data/LauncherTypes.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace vl {

class DataManager;
class DatabaseManager;
class LauncherMainView;
class LauncherSearchView;
class LauncherSpaceView;
class SnapshotDialog;
class PanelEnvironment;
class SearchFieldState;
class SearchInputView;

// The launcher window's content: the main view in launcher and panel-editing mode, the search
// view in search mode, the space view in the snapshot modes, over the background (material,
// colour, picture) clipped to a rounded rectangle. It owns what those views share (the search
// text and focus, the panel environment) and lives as long as the kept window. The main and the
// search view are kept too once built (the one not shown is hidden); the space view is made
// each time it is shown.
class LauncherView final : public QWidget {
    Q_OBJECT
public:
    // `maxSize`: the screen's visible frame size when known, so that the first row is built for
    // the screen it shows on.
    LauncherView(DataManager& model, DatabaseManager& store, QWidget* parent = nullptr,
                 std::optional<QSize> maxSize = std::nullopt);
    ~LauncherView() override;

    // Before a kept window shows again: the state a new window starts with (empty search, the
    // focus rule, the shown view coming into view again).
    void prepareForShow();
    // The window was put away: open sheets are cancelled.
    void wasHidden();
    // The screen's visible frame size: the content never asks for more.
    void setMaxSize(const QSize& size);
    QSize sizeHint() const override;

    SearchFieldState& searchState() const { return *search_; }
    PanelEnvironment& environment() const { return *env_; }
    LauncherMainView* mainView() const;
    LauncherSearchView* searchView() const;
    LauncherSpaceView* spaceView() const;
    // The search box of the view shown now, if it has one.
    SearchInputView* searchBox() const;
    QWidget* content() const { return content_; }
    TabKeyType tabKey() const { return tabKey_; }
    bool isSpaceEnabled() const { return isSpaceEnabled_; }
    bool hasBackgroundImage() const { return !backgroundImage_.isNull(); }

    // The add-panel sheet (the main view's add button).
    void startAddPanel();
    // Its confirm action: a new top-level panel at the end, then the window re-measures.
    void addMainPanel(const QString& name);
    // The new-snapshot sheet (the space view's add button), always with an empty name, all
    // screens and Focus kept; confirm saves a fresh capture with the sheet's windows.
    // `background` runs the sheet's captures (a thread of its own unless given).
    SnapshotDialog* startAddSnapshot(std::function<void(std::function<void()>)> background = {});

signals:
    // The view has painted its background (each time it paints).
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Kind { none, main, search, space };
    static Kind kindFor(LauncherMode mode);
    void modeChanged();
    void showContent();
    // The background picture, read and decoded on a worker; the plain background shows meanwhile.
    void loadBackground();
    // Hands the views the current theme with its automatic colours made readable on the
    // background as this view paints it (light or dark look, picture, mode).
    void applyTheme();
    QColor pictureMean();
    void updateSearchFocus();
    bool focusRuleValue() const;
    void searchEscapePressed();
    const QPixmap& blurredBackground();
    // The whole background as one picture, made again when its size or look changes.
    const QPixmap& backgroundPicture();
    void paintBandedBackground(QPainter& painter, const QRect& rect);

    DataManager& model_;
    DatabaseManager& store_;
    std::unique_ptr<PanelEnvironment> env_;
    std::unique_ptr<SearchFieldState> search_;
    QWidget* content_ = nullptr; // the view shown now, one of the three below
    QPointer<LauncherMainView> main_;
    QPointer<LauncherSearchView> searchContent_;
    QPointer<QWidget> space_;
    Kind kind_ = Kind::none;
    QSize maxSize_{4000, 4000};
    TabKeyType tabKey_;
    bool forwardingKey_ = false; // a key sent on to the search box is on its way
    bool isSpaceEnabled_;
    QImage backgroundImage_;
    qint64 pictureMeanKey_ = 0; // the picture `pictureMean_` was taken of
    QColor pictureMean_;
    legibility::Legibility legibility_;
    QPixmap blurred_;
    QSize blurredFor_;
    // What the background picture was made for.
    struct BackgroundLook {
        QSize size;
        qreal ratio = 0;
        QRgb base = 0; // the window's colour beneath, when it cannot be see-through
        QRgb veil = 0;
        QRgb colour = 0;
        qint64 image = 0; // the picture's cache key, 0 without one
        double imageOpacity = 0;
        QRgb scrim = 0; // what keeps the texts readable, laid over the rest
        bool operator==(const BackgroundLook&) const = default;
    };
    BackgroundLook backgroundLook_;
    // The whole background, or with `backgroundBanded_` its top band, some middle rows and its
    // bottom band, the middle rows copied down the window.
    QPixmap background_;
    bool backgroundBanded_ = false;
    bool wasInitializing_ = false;
    std::vector<Observation> observations_;
};

} // namespace vl
