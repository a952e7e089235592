/*
 * Shows the settings as a sidebar of tabs beside one page that is rebuilt on each selection. A
 * click on a tab row calls selectTab, which records the tab, replaces the page and repaints the
 * rows; these ask the view for the selected tab while painting. The update callback is shared by
 * the sidebar's footer and the About page. Sidebar, divider and page area have their backgrounds
 * painted by the view itself.
 */
#include "Settings/AppSettingView.h"

#include "Base/AppIdentity.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Components/TextTone.h"
#include "Services/AppSettings.h"
#include "Services/ImageHelpers.h"
#include "Settings/AboutPage.h"
#include "Settings/GeneralPage.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vl {

namespace {
// Text size of the tab rows and edge length of their symbols; the footer's text is two less, 10.
constexpr qreal fz = 12;

// The pattern in selectTab repeats the "tab-" prefix, so the two must change together.
QString tabName(SettingsTab tab) {
    return "tab-" + rawValue(tab);
}

// A sidebar row: symbol and title, white on the accent colour while its tab is selected.
class TabRow final : public QAbstractButton {
public:
    TabRow(SettingsTab tab, const AppSettingView* view, QWidget* parent)
        : QAbstractButton(parent), tab_(tab), view_(view) {
        setObjectName(tabName(tab));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read from the view at painting time and not stored, so a new selection needs only a
        // repaint.
        const bool selected = view_->selectedTab() == tab_;
        const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (selected) painter.fillPath(kit::roundedRect(box, 5), kit::accent(this));
        const QColor ink = selected ? QColor(Qt::white) : kit::primary(this);
        const QPixmap symbol = symbolPixmap(symbolName(tab_), int(fz), ink, devicePixelRatioF());
        // In a row 160 wide, box runs from x 8 to 152 and the symbol box from 16 to 36. The title
        // is then shifted by 36 - 8 + 5 = 33 from the box's left edge and starts at 41.
        const QRectF symbolBox(box.left() + 8, box.center().y() - 10, 20, 20);
        painter.drawPixmap(QPointF(symbolBox.center().x() - fz / 2, symbolBox.center().y() - fz / 2), symbol);
        painter.setPen(ink);
        painter.setFont(kit::systemFont(fz, QFont::Medium));
        painter.drawText(box.adjusted(symbolBox.right() - box.left() + 5, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, title(tab_));
    }

private:
    SettingsTab tab_;
    const AppSettingView* view_;
};

// The sidebar's footer: icon, name and version; where the build has an update site, a click
// checks for updates. Without one it only names the app: it offers no check that could not work.
class FooterCard final : public QAbstractButton {
public:
    FooterCard(bool checks, QWidget* parent) : QAbstractButton(parent), checks_(checks) {
        setObjectName("footer-card");
        if (checks) {
            setCursor(Qt::PointingHandCursor);
            // Makes Qt repaint the card when the pointer enters or leaves, which the hover tint in
            // paintEvent relies on.
            setAttribute(Qt::WA_Hover);
        } else {
            setFocusPolicy(Qt::NoFocus);
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 15, 20, 15);
        column->setSpacing(5);
        const QIcon icon = appIconImage();
        if (!icon.isNull()) {
            auto* image = new QLabel(this);
            image->setPixmap(icon.pixmap(28, 28));
            image->setAlignment(Qt::AlignCenter);
            column->addWidget(image);
        }
        auto* line = new QHBoxLayout();
        line->setSpacing(3);
        line->addStretch();
        auto* name = new QLabel(AppIdentity::appName(), this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(kit::systemFont(fz - 2, QFont::Medium));
        auto* version = new QLabel(AppIdentity::appVersion(), this);
        version->setTextFormat(Qt::PlainText);
        version->setFont(kit::systemFont(fz - 2));
        kit::setTextTone(version, kit::TextTone::secondary);
        line->addWidget(name);
        line->addWidget(version);
        line->addStretch();
        column->addLayout(line);
        // Comes after the labels are made so that it finds them all; clicks and hovering over a
        // label then count for the card.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!checks_ || !underMouse()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(kit::roundedRect(QRectF(rect()).adjusted(8, 0, -8, 0), 6), kit::primary(this, 0.05));
    }

private:
    bool checks_;
};
} // namespace

AppSettingView::AppSettingView(SettingsTab initialTab, std::function<void()> checkForUpdates, QWidget* parent)
    : QWidget(parent), selected_(initialTab), checkForUpdates_(std::move(checkForUpdates)) {
    setFixedSize(700, 600);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(160);
    auto* tabs = new QVBoxLayout(sidebar);
    tabs->setContentsMargins(0, 5, 0, 5);
    tabs->setSpacing(0);
    for (SettingsTab tab : allSettingsTabs) {
        auto* tabRow = new TabRow(tab, this, sidebar);
        connect(tabRow, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        tabs->addWidget(tabRow);
    }
    tabs->addStretch();
    const bool checks = AppSettings::hasUpdateSite();
    auto* footer = new FooterCard(checks, sidebar);
    footer_ = footer;
    if (checks)
        connect(footer, &QAbstractButton::clicked, this, [this] {
            if (checkForUpdates_) checkForUpdates_();
        });
    tabs->addWidget(footer);
    tabs->addSpacing(10);
    row->addWidget(sidebar);

    // Only reserves one pixel of width; the line itself is drawn in paintEvent.
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setObjectName("divider");
    row->addWidget(divider);

    pageArea_ = new QWidget(this);
    new QVBoxLayout(pageArea_);
    pageArea_->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pageArea_, 1);
    // Has to come last, as it puts the page into pageArea_ and its layout.
    selectTab(initialTab);
}

void AppSettingView::selectTab(SettingsTab tab) {
    selected_ = tab;
    // The old page is deleted once control returns to the event loop, not in the middle of the
    // current event. Choosing the current tab again also builds a fresh page.
    if (page_) page_->deleteLater();
    // Any tab other than general gets the About page, so a new tab needs its own branch. The
    // callback is copied, since the footer and later pages need it again.
    if (tab == SettingsTab::general)
        page_ = new GeneralPage(pageArea_);
    else
        page_ = new AboutPage(checkForUpdates_, pageArea_);
    pageArea_->layout()->addWidget(page_);
    // The row left and the row chosen both change their look, so all are repainted, after
    // selected_ has been set.
    for (QWidget* tabRow : findChildren<QAbstractButton*>(QRegularExpression("^tab-")))
        tabRow->update();
}

QWidget* AppSettingView::tabRow(SettingsTab tab) const {
    return findChild<QWidget*>(tabName(tab));
}

void AppSettingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Goes first, because the page area's colour is laid over it at 0.7 opacity. The 160 and 161
    // below repeat the constructor's sidebar width and one-pixel divider and must change with
    // them; the page area is 700 - 161 = 539 wide.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The page area on the control background, the divider in a faint secondary line.
    painter.fillRect(QRect(161, 0, width() - 161, height()),
                     kit::withOpacity(palette().color(QPalette::Base), 0.7));
    painter.fillRect(QRect(160, 0, 1, height()), kit::secondary(this, 0.1));
}

} // namespace vl
