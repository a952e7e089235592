#include "Settings/AboutPage.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/CommonButton.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Components/TextTone.h"
#include "Services/AppSettings.h"
#include "Services/ImageHelpers.h"
#include "Settings/SettingRow.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vl {

namespace {
struct LinkRowSpec {
    MakerLink link;
    const char* symbol;
    const char* titleKey;
};
// The rows appear on the page in this order; titleKey goes through localized when a row is built.
constexpr LinkRowSpec linkRows[] = {
    {MakerLink::website, "globe", "vantaloop.about.website"},
    {MakerLink::feedback, "envelope", "vantaloop.about.feedback"},
    {MakerLink::terms, "doc.text", "vantaloop.about.terms_of_service"},
    {MakerLink::privacy, "hand.raised", "vantaloop.about.privacy_policy"},
};

// The constructor and linkRow both take the name from here, so they agree; a link whose enumerator
// is 2 gives "link-2".
QString linkName(MakerLink link) {
    return QStringLiteral("link-%1").arg(int(link));
}

// A whole settings row that acts as one button.
class RowButton final : public QAbstractButton {
public:
    RowButton(SettingRow* row, QWidget* parent) : QAbstractButton(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        row->setParent(this);
        // Lets presses pass through the row to the button, which must receive them itself to
        // report a click.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(row);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Only the pressed state is painted; the row is a child widget, so it draws on top of this
        // tint.
        if (!isDown()) return;
        QPainter(this).fillRect(rect(), kit::secondary(this, 0.08));
    }
};

QLabel* centredText(const QString& text, qreal size, QFont::Weight weight, bool secondary, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Keeps a name or translation that contains markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(kit::systemFont(size, weight));
    if (secondary) kit::setTextTone(label, kit::TextTone::secondary);
    return label;
}
} // namespace

AboutPage::AboutPage(std::function<void()> checkNow, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 15, 40, 15);
    column->setSpacing(0);

    column->addSpacing(25);
    auto* icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    const QIcon appIcon = appIconImage();
    // Without an app icon the "app" symbol takes its place, at the same size of 80.
    icon->setPixmap(appIcon.isNull() ? symbolPixmap("app", 80, kit::accent(this), devicePixelRatioF())
                                     : appIcon.pixmap(80, 80));
    column->addWidget(icon);
    column->addSpacing(10);
    column->addWidget(centredText(AppIdentity::appName(), 24, QFont::Bold, false, this));
    column->addSpacing(5);
    auto* version = centredText(localized("vantaloop.about.version").arg(AppIdentity::appVersion()), 14,
                                QFont::Normal, true, this);
    version->setObjectName("version");
    column->addWidget(version);
    column->addSpacing(40);

    auto* updateCard = new AppSettingsCard(this);
    // A build without an update site has nothing to check: the row says so in one plain line and
    // offers no button that could only end in the same words.
    const bool hasSite = AppSettings::hasUpdateSite();
    // Without a site checkNow_ stays null, and that null is what the SettingRow below and callers
    // of checkNowButton get.
    if (hasSite) {
        auto* button = new CommonButton(localized("vantaloop.about.check_update.now"), ButtonStyle::primary,
                                        ButtonSize::normal, updateCard);
        checkNow_ = button;
        connect(button, &QAbstractButton::clicked, this, [checkNow = std::move(checkNow)] {
            if (checkNow) checkNow();
        });
    }
    updateCard->addRow(new SettingRow("arrow.2.circlepath", localized("vantaloop.about.check_update"),
                                      localized(hasSite ? "vantaloop.about.check_update.subtitle"
                                                        : "vantaloop.update.error.not_configured"),
                                      checkNow_));
    column->addWidget(updateCard);
    column->addSpacing(20);

    auto* linksCard = new AppSettingsCard(this);
    int shownLinks = 0;
    for (const LinkRowSpec& entry : linkRows) {
        // A build made without the maker's site or address has nothing to open here.
        if (!makerLink(entry.link)) continue;
        auto* chevron = new QLabel();
        chevron->setPixmap(symbolPixmap("chevron.right", 12, kit::secondary(this), devicePixelRatioF()));
        auto* row =
            new RowButton(new SettingRow(entry.symbol, localized(entry.titleKey), {}, chevron), linksCard);
        row->setObjectName(linkName(entry.link));
        // The click handler outlives the loop, so it captures a copy of the link.
        const MakerLink link = entry.link;
        connect(row, &QAbstractButton::clicked, this, [link] { open(link); });
        linksCard->addRow(row);
        ++shownLinks;
    }
    // The card is already a child of the page, so with no rows it has to be deleted, or it would
    // stay as an empty widget outside the layout.
    if (shownLinks > 0)
        column->addWidget(linksCard);
    else
        delete linksCard;
    column->addStretch();

    auto* footer = centredText(localized("vantaloop.about.copyright"), 10, QFont::Normal, true, this);
    footer->setObjectName("copyright");
    column->addWidget(footer);
}

// Searches all descendants, as the rows are not direct children of the page; null when the link's
// row was left out.
QAbstractButton* AboutPage::linkRow(MakerLink link) const {
    return findChild<QAbstractButton*>(linkName(link));
}

void AboutPage::open(MakerLink link) {
    if (const auto url = makerLink(link)) QDesktopServices::openUrl(*url);
}

} // namespace vl
