#pragma once

#include "Components/DropShadow.h"
#include "Components/EasedValue.h"
#include "Launcher/Data/LinkData.h"
#include "Launcher/Panels/LinkContextMenu.h"
#include "Launcher/Panels/LinkTextContent.h"
#include "Launcher/Panels/LinkTileLook.h"
#include "Launcher/Panels/PanelDrop.h"
#include "Launcher/Panels/PanelDropForwarder.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

class QMenu;

namespace vl {

class DataManager;
class PanelEnvironment;

// One link tile: the icon and the name of a link or installed application. A click that is
// released inside the tile's current rectangle hides the launcher and opens the link; in
// panel editing the tile is a drag source instead. It carries the link's context menu.
// Painting reads only the in-memory record and the icon picked when the record was set.
class LinkButton final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool isShowMode = false;  // read-only listing: the menu offers the folder and the shortcut
        bool isMiniMode = false;  // 40-point icons
        bool isSelected = false;  // keyboard selection (search results)
        bool canHide = false;     // the menu offers the visibility switch
        double hideOpacity = 0.4; // opacity of a hidden link's tile

        static Options panelTile() { return {false, false, false, true, 0.4}; }
        static Options appsTile() { return {true, true, false, false, 0.4}; }
        static Options searchResult(bool selected) { return {true, false, selected, false, 0.4}; }
    };

    LinkButton(PanelEnvironment& env, LinkData link, Options options, QWidget* parent = nullptr);
    ~LinkButton() override;

    const LinkData& link() const { return link_; }
    const Options& options() const { return options_; }
    // A newer record of the same link; the icon is asked of the model again.
    void setLink(LinkData link);
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }

    LinkTileLook look() const;
    // Where the newly-added border's fade is: 1 while marked, 0 once faded.
    double markOpacity() const;
    // Padding on every side: the stored icon size / 20, 5 when none is stored.
    double padding() const { return padding_; }
    double iconEdge() const;
    // The picture drawn for the icon (the link's icon, its web icon or a placeholder).
    const QImage& iconImage() const { return iconImage_; }
    bool showsPlaceholder() const { return iconImage_.isNull(); }
    // The lines of the name as the tile draws them at its size (cut ones end in an ellipsis).
    QStringList shownNameLines() const;
    // Whether the link's target exists, as a worker found it; none until one has answered.
    std::optional<bool> targetExists() const { return targetExists_; }

    // Whether a release at this point (tile coordinates) is a click: inside the rectangle the
    // tile has now, its right and bottom edges included.
    bool isClickInside(const QPointF& pos) const;
    // What a click does: hide the launcher, then open the link.
    void activate();

    QList<LinkMenuEntry> menuEntries() const;
    // A new menu with the entries; the caller owns it.
    QMenu* makeContextMenu(QWidget* parent) const;
    void trigger(LinkMenuEntry::Action action);

    // The drag text of this tile ("APP:" + panel id + ":" + path).
    QString dragPayload() const;
    // Makes the tile a drop target of that spot.
    void setDropSpot(DropSpot spot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height a tile with these options has at `width`, from the record alone (no tile
    // needs to exist); what heightForWidth() answers.
    static int tileHeight(const PanelEnvironment& env, const LinkData& link, const Options& options,
                          int width);
    // The name `tileHeight` lays out, and the width it lays it out in.
    static LinkTextContent::NameInWidth tileName(const PanelEnvironment& env, const LinkData& link,
                                                 const Options& options, int width);
    // The width a tile asks for (its size hint's).
    static int tileWidthHint(const PanelEnvironment& env, const Options& options);
    // The smallest width a tile takes.
    static int tileMinimumWidth(const PanelEnvironment& env, const Options& options);

protected:
    // A name cut to fit the tile shows whole in a tooltip.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isPanelEditing() const;
    bool isMarkedNew() const;
    void refreshIcon();
    void askAboutTarget();
    void layoutChanged();
    void startDrag();
    void openShortcutDialog();
    void editCustomName();
    void remove();
    const ShadowedPicture& scaledIcon(double edge, qreal ratio) const;
    QRectF textRect() const;

    PanelEnvironment& env_;
    LinkData link_;
    Options options_;
    LinkTextContent text_;
    PanelDropForwarder drop_;
    double padding_ = 5;
    bool hovered_ = false;
    EasedValue markFade_; // the newly-added border, fading with the mark
    bool pressed_ = false;
    QPointF pressPos_;
    QImage iconImage_;
    std::optional<bool> targetExists_;
    mutable ShadowedPicture scaledIcon_; // the icon at the size it is drawn, over its soft shadow
    mutable qint64 scaledKey_ = 0;
    mutable double scaledEdge_ = 0;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

} // namespace vl
