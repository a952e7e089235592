/*
 * Lets the user pick a width for one panel with a slider and stores it on confirm. The slider and
 * the default button both go through setPanelWidth(), which keeps panelWidth_, the slider and the
 * number label in step. save() turns panelWidth_ into either a width or none, hands it to the
 * store and closes the sheet without waiting for the answer. The callback then reports a failure,
 * or has the panels read again and announces the change.
 */
#include "Launcher/Panels/PanelWidthDialog.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Components/CustomSlider.h"
#include "Components/KitStyle.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Store/DatabaseManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {
constexpr double kLower = kMinPanelWidth;
constexpr double kUpper = kMaxPanelWidth;
constexpr double kStep = 10;
} // namespace

double PanelWidthDialog::defaultWidth() {
    // A missing or zero default would give the panel no width at all.
    const double stored = storedLauncherNumber(QStringLiteral("launcherPanelWidth"));
    // Covers negative values too: 0 and -5 give 230, 260 stays 260.
    return stored > 0 ? stored : kDefaultPanelWidth;
}

std::optional<double> PanelWidthDialog::currentWidthOf(const DatabaseManager& store, qint64 panelId) {
    // An id that mainPanels() does not hold gives none, the same answer as for a panel without a
    // width of its own.
    for (const PanelTable& panel : store.mainPanels())
        if (panel.id == panelId)
            return panel.panelWidth ? panelWidthInRange(*panel.panelWidth) : std::nullopt;
    return std::nullopt;
}

// With no current width the sheet starts at the default, so a panel that follows a default of 230
// opens at 230, and confirming that stores none again.
PanelWidthDialog::PanelWidthDialog(DatabaseManager& store, qint64 panelId, const QString& panelName,
                                   std::optional<double> currentWidth, QWidget* parent)
    : LauncherSheet(localized("launcher.panel.width.dialog.title"), 400, parent), store_(store),
      panelId_(panelId), panelName_(panelName), panelWidth_(currentWidth.value_or(defaultWidth())) {
    titleLabel()->setFont(kit::systemFont(17, QFont::Medium));
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(
        plainLabel(localized("launcher.panel.width.dialog.panel").arg(panelName), 13, QFont::DemiBold));
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(5);
    valueRow->addWidget(plainLabel(localized("launcher.panel.width.dialog.custom_width"), 13));
    valueRow->addStretch(1);
    valueLabel_ = plainLabel(QString(), 13, QFont::Medium);
    QPalette accent = valueLabel_->palette();
    accent.setColor(QPalette::WindowText, kit::accent(this));
    valueLabel_->setPalette(accent);
    valueRow->addWidget(valueLabel_);
    column->addLayout(valueRow);
    slider_ = new CustomSlider(panelWidth_, kLower, kUpper, kStep, CustomSlider::integerFormatter, this);
    slider_->setFixedHeight(30);
    column->addWidget(slider_);
    body()->addLayout(column);

    const ButtonRow buttons = addButtonRow(localized("launcher.panel.width.dialog.use_default"),
                                           localized("quova.message.confirm"));
    useDefaultButton_ = buttons.leading;
    cancelButton_ = buttons.cancel;
    confirmButton_ = buttons.confirm;
    setProminent(confirmButton_, true);

    connect(slider_, &CustomSlider::valueWritten, this, &PanelWidthDialog::setPanelWidth);
    connect(useDefaultButton_, &QPushButton::clicked, this, &PanelWidthDialog::useDefault);
    connect(confirmButton_, &QPushButton::clicked, this, &PanelWidthDialog::save);
    // The label was created empty; this gives it its first text.
    setPanelWidth(panelWidth_);
}

void PanelWidthDialog::setPanelWidth(double width) {
    panelWidth_ = width;
    // Needed for useDefault(), which changes the width without the slider; a slider already at
    // this width is left alone.
    if (slider_->value() != width) slider_->setValue(width);
    // Cuts rather than rounds: 239.9 shows 239.
    valueLabel_->setText(QString::number(qint64(std::trunc(width))));
}

void PanelWidthDialog::useDefault() {
    setPanelWidth(defaultWidth());
}

void PanelWidthDialog::save() {
    // The default is read afresh here and the comparison is exact: with a default of 230, 230
    // becomes none and 240 is stored as 240.
    const std::optional<double> width =
        panelWidth_ == defaultWidth() ? std::nullopt : std::optional<double>(panelWidth_);
    // Queued; the answer comes after this sheet has closed, so it holds only copies and the store.
    DatabaseManager* store = &store_;
    store_.updatePanelWidth(panelId_, width, [store, panelId = panelId_, name = panelName_](bool stored) {
        if (!stored) {
            editingprompts::showError(localized("launcher.panel.error.width_failed").arg(name));
            return;
        }
        store->fetchPanels([store](QList<PanelTable> panels) { store->setPanels(std::move(panels)); });
        NotificationCenter::shared().post(QStringLiteral("PanelWidthChanged"),
                                          {{QStringLiteral("panelId"), panelId}});
    });
    accept();
}

} // namespace vl
