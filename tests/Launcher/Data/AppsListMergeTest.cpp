/*
 * Checks how the result of an apps-list rescan is merged into a link model that may have changed
 * while the rescan ran. Each test sets up the copy the rescan started from, the records it ended
 * with and the paths it built afresh; outcomeOf() turns these into an outcome, and
 * appslist::applyRescan() applies that to the model as it is by then. Changes made meanwhile have
 * to survive, while applications found, renamed or gone have to come through. The tests share no
 * state, and paths are the keys that tie the hashes together.
 */
#include "Launcher/Data/AppsListMerge.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <vector>

namespace vl {
namespace {

// Records of the apps list are made with panel -1 in these tests, panel links with a positive
// number. Fields not set here keep their defaults, so the icon is null until a test sets one.
LinkData link(const QString& path, const QString& name, qint64 panel = 1) {
    LinkData record;
    record.path = path;
    record.name = name;
    record.panelId = panel;
    return record;
}

// What a rescan that made the model `scanned` of its copy `before` changed, `built` naming the
// apps-list records it made afresh: it kept the records of the copy that `scanned` still holds.
appslist::RescanOutcome outcomeOf(const QHash<QString, LinkData>& scanned,
                                  const QHash<QString, LinkData>& before, const QSet<QString>& built) {
    QHash<QString, LinkData> made;
    // A built path that `scanned` lacks is skipped, since [] on a const QHash would hand back a
    // default record for it.
    for (const QString& path : built)
        if (scanned.contains(path)) made.insert(path, scanned[path]);
    // A record of `before` counts as kept when its path is still in `scanned`; the others end up
    // in the outcome's dropped set.
    return appslist::rescanOutcome(
        before, [&](const QString& path, const LinkData&) { return scanned.contains(path); }, made);
}

// The model as it is by then (`now`) with the rescan applied.
QHash<QString, LinkData> withChangesMadeMeanwhile(const QHash<QString, LinkData>& scanned,
                                                  const QHash<QString, LinkData>& before,
                                                  QHash<QString, LinkData> now, const QSet<QString>& built) {
    // `now` is taken by value, so the caller's hash stays as it was.
    appslist::applyRescan(now, outcomeOf(scanned, before, built));
    return now;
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
    // Only these two count as made by the rescan. The three panel links are in `scanned` too, but
    // merely as carried-over copies that must not overwrite the model.
    const QSet<QString> built{"/old.desktop", "/new.desktop"};
    // The model by the time the result comes in.
    QHash<QString, LinkData> now = before;
    // One change of each sort: a removal, a rename, an addition and an icon that finished loading.
    now.remove("/removed");
    now["/renamed"].name = "New name";
    now["/added"] = link("/added", "Added");
    now["/old.desktop"].icon = anIcon();

    const auto merged = withChangesMadeMeanwhile(scanned, before, now, built);
    // The whole key set is compared because a lookup of an absent path in the const hash gives a
    // default record and no failure. "/removed" stays away though `scanned` holds it, and
    // "/gone.desktop" goes because `scanned` lacks it.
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
    const auto outcome = outcomeOf(scanned, before, {"/a.desktop", "/b.desktop"});
    EXPECT_EQ(QSet<QString>(outcome.built.keyBegin(), outcome.built.keyEnd()),
              QSet<QString>({"/a.desktop", "/b.desktop"}));
    // "/a.desktop" was in `before`, "/b.desktop" was not, so only the first counts as known.
    EXPECT_EQ(outcome.builtWereKnown, QSet<QString>({"/a.desktop"}));
    EXPECT_EQ(outcome.dropped, QSet<QString>({"/gone.desktop"}));

    QHash<QString, LinkData> model = before;
    model["/panel"].name = "Renamed meanwhile";
    model["/a.desktop"].icon = anIcon();
    appslist::applyRescan(model, outcome);
    // Keys are checked before the lookups below, since [] on this non-const hash would insert a
    // missing path.
    EXPECT_EQ(QSet<QString>(model.keyBegin(), model.keyEnd()),
              QSet<QString>({"/panel", "/a.desktop", "/b.desktop"}));
    EXPECT_EQ(model["/panel"].name, "Renamed meanwhile");
    // The rebuilt record brings its new name, yet the icon the model had gained is carried over.
    EXPECT_EQ(model["/a.desktop"].name, "A again");
    EXPECT_FALSE(model["/a.desktop"].icon.isNull()) << "the icon loaded meanwhile stays";
}

// The model's texts version moves on this answer: a wrong "no" leaves search with old names.
TEST(AppsListMerge, ApplyingSaysWhetherARecordCameWentOrChangedItsTexts) {
    const QHash<QString, LinkData> before{{"/panel", link("/panel", "Panel link")},
                                          {"/a.desktop", link("/a.desktop", "A", -1)}};
    // Same path and name, so the link kind is the only difference that can make the answer true.
    LinkData otherKind = link("/a.desktop", "A", -1);
    otherKind.linkType = LinkType::file;
    struct Case {
        const char* what;
        QHash<QString, LinkData> scanned;
        QSet<QString> built;
        std::function<void(QHash<QString, LinkData>&)> meanwhile;
        bool textsChanged;
    };
    // Differs from the model's record by its icon alone, which must not count as a change of
    // texts.
    LinkData sameA = before["/a.desktop"];
    sameA.icon = anIcon();
    const std::vector<Case> cases{
        {"the same application found again",
         {{"/panel", before["/panel"]}, {"/a.desktop", sameA}},
         {"/a.desktop"},
         {},
         false},
        {"an application renamed",
         {{"/panel", before["/panel"]}, {"/a.desktop", link("/a.desktop", "A2", -1)}},
         {"/a.desktop"},
         {},
         true},
        {"an application of another kind",
         {{"/panel", before["/panel"]}, {"/a.desktop", otherKind}},
         {"/a.desktop"},
         {},
         true},
        {"an application found",
         {{"/panel", before["/panel"]},
          {"/a.desktop", before["/a.desktop"]},
          {"/b.desktop", link("/b.desktop", "B", -1)}},
         {"/a.desktop", "/b.desktop"},
         {},
         true},
        {"an application gone", {{"/panel", before["/panel"]}}, {}, {}, true},
        {"an application gone that was removed meanwhile",
         {{"/panel", before["/panel"]}},
         {},
         [](QHash<QString, LinkData>& model) { model.remove("/a.desktop"); },
         false},
        {"an application found that was linked meanwhile",
         {{"/panel", before["/panel"]},
          {"/a.desktop", before["/a.desktop"]},
          {"/c.desktop", link("/c.desktop", "C", -1)}},
         {"/a.desktop", "/c.desktop"},
         [](QHash<QString, LinkData>& model) { model.insert("/c.desktop", link("/c.desktop", "C", 3)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, LinkData> model = before;
        // Cases without a change meanwhile leave the function empty, and calling an empty
        // std::function throws.
        if (c.meanwhile) c.meanwhile(model);
        // When "/a.desktop" is already removed, dropping it changes nothing, so the answer is
        // false; the same goes for "/c.desktop", already linked on panel 3 when the rescan brings
        // its own record.
        EXPECT_EQ(appslist::applyRescan(model, outcomeOf(c.scanned, before, c.built)), c.textsChanged);
    }
}

TEST(AppsListMerge, AnAppLinkedMeanwhileKeepsItsPanelOverTheRescansRecord) {
    // With an empty copy the application is new to the rescan, which builds it with panel -1,
    // while the user's link on panel 7 is already in the model and must win.
    const QHash<QString, LinkData> before;
    const QHash<QString, LinkData> scanned{{"/app.desktop", link("/app.desktop", "App", -1)}};
    const QHash<QString, LinkData> now{{"/app.desktop", link("/app.desktop", "App", 7)}};
    const auto merged = withChangesMadeMeanwhile(scanned, before, now, {"/app.desktop"});
    EXPECT_EQ(merged["/app.desktop"].panelId, 7);
}

} // namespace
} // namespace vl
