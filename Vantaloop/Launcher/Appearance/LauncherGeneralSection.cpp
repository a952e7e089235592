/*
 * Builds the general card and ties its controls to the model in both directions. A choice by the
 * user goes to a model setter, and the model's `changed` signal runs `refresh`, which writes text
 * size, Tab key and search scope back into the controls. The combo boxes carry each choice's raw
 * number as item data, so entries are matched by value and not by position.
 */
#include "Launcher/Appearance/LauncherGeneralSection.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Launcher/Appearance/LauncherSettingModel.h"
#include "Launcher/Appearance/LauncherSettingRows.h"
#include "Launcher/Appearance/LauncherShortcutView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vl {

namespace {

// Hands the new box back through `picker`. The box belongs to the returned row, which has no
// parent yet, so the caller must place the row.
QWidget* pickerRow(const QString& labelKey, QComboBox*& picker, qreal fontSize) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(launchersettings::label(localized(labelKey), fontSize));
    layout->addStretch();
    picker = new QComboBox(row);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setFont(kit::systemFont(fontSize));
    layout->addWidget(picker);
    return row;
}

void select(QComboBox* picker, int raw) {
    const QSignalBlocker block(picker);
    // `findData` gives -1 for a number that is not in the list; the lower bound of 0 turns that
    // into the first entry.
    picker->setCurrentIndex(std::max(0, picker->findData(raw)));
}

} // namespace

LauncherGeneralSection::LauncherGeneralSection(LauncherSettingModel& model, const QColor& colour,
                                               qreal fontSize, QWidget* parent)
    : QWidget(parent), model_(model) {
    using namespace launchersettings;
    const auto& s = model.state();
    SliderRow size = sliderRow(s.textSize, 8, 24, 1, &wholeNumber, fontSize, 5);
    c_.textSizeLabel = size.label;
    c_.textSize = size.slider;
    connect(c_.textSize, &CustomSlider::valueWritten, this, [this](double v) { model_.setTextSize(v); });

    QWidget* tabRow = pickerRow("launcher.settings.general.tab_key", c_.tabKey, fontSize);
    for (TabKeyType type : kAllTabKeyTypes)
        c_.tabKey->addItem(localizedName(type), int(type));
    // `activated` reports choices by the user and not `setCurrentIndex`, so `refresh` cannot feed
    // back into the model here.
    connect(c_.tabKey, &QComboBox::activated, this, [this](int index) {
        // A raw number that maps to no type leaves the model unchanged.
        if (auto type = tabKeyTypeFromRaw(c_.tabKey->itemData(index).toInt())) model_.setTabKey(*type);
    });

    QWidget* scopeRow = pickerRow("launcher.settings.general.search_scope", c_.searchScope, fontSize);
    for (SearchScope scope : kAllSearchScopes)
        c_.searchScope->addItem(localizedName(scope), int(scope));
    connect(c_.searchScope, &QComboBox::activated, this, [this](int index) {
        if (auto scope = searchScopeFromRaw(c_.searchScope->itemData(index).toInt()))
            model_.setSearchScope(*scope);
    });

    c_.shortcut = new LauncherShortcutView(colour, fontSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        section("launcher.settings.general.title", fontSize, {size.row, tabRow, scopeRow, c_.shortcut}));
    connect(&model_, &LauncherSettingModel::changed, this, &LauncherGeneralSection::refresh);
    // Comes after the lists are filled, since `select` looks its entries up in them.
    refresh();
}

void LauncherGeneralSection::refresh() {
    const auto& s = model_.state();
    c_.textSize->setValue(s.textSize);
    c_.textSizeLabel->setText(launchersettings::format("launcher.settings.general.text_size",
                                                       launchersettings::wholeNumber(s.textSize)));
    select(c_.tabKey, int(s.tabKey));
    select(c_.searchScope, int(s.searchScope));
}

} // namespace vl
