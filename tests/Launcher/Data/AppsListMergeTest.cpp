#include "Launcher/Data/AppsListMerge.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vl {
namespace {

LinkData link(const QString& path, const QString& name, qint64 panel = 1) {
    LinkData record;
    record.path = path;
    record.name = name;
    record.panelId = panel;
    return record;
}

QImage anIcon() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

TEST(AppsListMerge, ChangesMadeWhileTheRescanRanWinOverItsCopy) {
    // The model when the rescan started.
    QHash<QString, LinkData> before{{"/kept", link("/kept", "Kept")},
                                    {"/removed", link("/removed", "Removed")},
                                    {"/renamed", link("/renamed", "Old name")},
                                    {"/old.desktop", link("/old.desktop", "Old app", -1)},
                                    {"/gone.desktop", link("/gone.desktop", "Uninstalled", -1)}};
    // What it made of that copy: the panel links as they were, the apps list found afresh.
    QHash<QString, LinkData> scanned{{"/kept", before["/kept"]},
                                     {"/removed", before["/removed"]},
                                     {"/renamed", before["/renamed"]},
                                     {"/old.desktop", link("/old.desktop", "Old app", -1)},
                                     {"/new.desktop", link("/new.desktop", "New app", -1)}};
    const QSet<QString> built{"/old.desktop", "/new.desktop"};
    // The model by the time the result comes in.
    QHash<QString, LinkData> now = before;
    now.remove("/removed");
    now["/renamed"].name = "New name";
    now["/added"] = link("/added", "Added");
    now["/old.desktop"].icon = anIcon();

    const auto merged = appslist::withChangesMadeMeanwhile(scanned, before, now, built);
    EXPECT_EQ(QSet<QString>(merged.keyBegin(), merged.keyEnd()),
              QSet<QString>({"/kept", "/renamed", "/added", "/old.desktop", "/new.desktop"}));
    EXPECT_EQ(merged["/renamed"].name, "New name");
    EXPECT_EQ(merged["/added"].name, "Added");
    EXPECT_FALSE(merged["/old.desktop"].icon.isNull()) << "an icon loaded meanwhile was dropped";
    EXPECT_EQ(merged["/new.desktop"].name, "New app");
}

TEST(AppsListMerge, AppliedInPlaceTheModelIsChangedOnlyWhereTheRescanMadeOrDroppedRecords) {
    QHash<QString, LinkData> before{{"/panel", link("/panel", "Panel link")},
                                    {"/a.desktop", link("/a.desktop", "A", -1)},
                                    {"/gone.desktop", link("/gone.desktop", "Gone", -1)}};
    QHash<QString, LinkData> scanned{{"/panel", before["/panel"]},
                                     {"/a.desktop", link("/a.desktop", "A again", -1)},
                                     {"/b.desktop", link("/b.desktop", "B", -1)}};
    const auto outcome = appslist::rescanOutcome(scanned, before, {"/a.desktop", "/b.desktop"});
    EXPECT_EQ(QSet<QString>(outcome.built.keyBegin(), outcome.built.keyEnd()),
              QSet<QString>({"/a.desktop", "/b.desktop"}));
    EXPECT_EQ(outcome.builtWereKnown, QSet<QString>({"/a.desktop"}));
    EXPECT_EQ(outcome.dropped, QSet<QString>({"/gone.desktop"}));

    QHash<QString, LinkData> model = before;
    model["/panel"].name = "Renamed meanwhile";
    model["/a.desktop"].icon = anIcon();
    appslist::applyRescan(model, outcome);
    EXPECT_EQ(QSet<QString>(model.keyBegin(), model.keyEnd()),
              QSet<QString>({"/panel", "/a.desktop", "/b.desktop"}));
    EXPECT_EQ(model["/panel"].name, "Renamed meanwhile");
    EXPECT_EQ(model["/a.desktop"].name, "A again");
    EXPECT_FALSE(model["/a.desktop"].icon.isNull()) << "the icon loaded meanwhile stays";
}

TEST(AppsListMerge, AnAppLinkedMeanwhileKeepsItsPanelOverTheRescansRecord) {
    const QHash<QString, LinkData> before;
    const QHash<QString, LinkData> scanned{{"/app.desktop", link("/app.desktop", "App", -1)}};
    const QHash<QString, LinkData> now{{"/app.desktop", link("/app.desktop", "App", 7)}};
    const auto merged = appslist::withChangesMadeMeanwhile(scanned, before, now, {"/app.desktop"});
    EXPECT_EQ(merged["/app.desktop"].panelId, 7);
}

} // namespace
} // namespace vl
