/*
 * Checks in which order, for how long and on which thread NotificationCenter delivers posts. Each
 * test builds its own center, so no registration carries over, and keeps the tokens from observe
 * in variables, since an observation ends with its token.
 */
#include "Base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <vector>

using vl::NotificationCenter;
using vl::Observation;

TEST(NotificationCenter, DeliversByNameInRegistrationOrderWithUserInfo) {
    NotificationCenter center;
    QStringList seen;
    auto a = center.observe("FocusConfigChanged",
                            [&](const QVariantMap& info) { seen << "a" + info["source"].toString(); });
    auto b = center.observe("FocusConfigChanged", [&](const QVariantMap&) { seen << "b"; });
    auto other = center.observe("SlideConfigChanged", [&](const QVariantMap&) { seen << "other"; });
    center.post("FocusConfigChanged", {{"source", "x"}});
    EXPECT_EQ(seen, (QStringList{"ax", "b"}));
}

TEST(NotificationCenter, ObservationEndsWithItsToken) {
    NotificationCenter center;
    int count = 0;
    {
        auto token = center.observe("N", [&](const QVariantMap&) { ++count; });
        center.post("N");
    }
    center.post("N");
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, HandlerRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    Observation second;
    int secondCalls = 0;
    // Registered first, so it runs before the other handler in the same post. It captures second
    // by reference and therefore resets the token assigned on the next line, not the empty one
    // held now.
    auto first = center.observe("N", [&](const QVariantMap&) { second.reset(); });
    second = center.observe("N", [&](const QVariantMap&) { ++secondCalls; });
    center.post("N");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, PostFromWorkerThreadArrivesOnMainThread) {
    NotificationCenter center;
    QThread* deliveredOn = nullptr;
    auto token = center.observe("N", [&](const QVariantMap&) { deliveredOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create([&] { center.post("N"); }));
    worker->start();
    // Blocks this thread without running its event loop, so the worker's post stays undelivered
    // until processEvents below.
    worker->wait();
    EXPECT_EQ(deliveredOn, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
