/*
 * Drives CacheNet::fetch against a local HTTP server under a manually advanced clock, to pin when
 * a stored body is served, when the network is asked again and how failures are reported. A
 * typical test programs an answer, fetches through the fixture's helper, then compares the result
 * with the server's request count or the cache entry. Cache ages and the transfer timeout move
 * only when the clock is advanced, while waiting for a completion takes real time. The last test
 * checks the cache key on its own.
 */
#include "Services/CacheNet.h"
#include "Base/Localization.h"
#include "support/AppTestSupport.h"
#include "support/BulkHttpServer.h"
#include "support/LocalHttpServer.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vl;

namespace {

class CacheNetTest : public ::testing::Test {
protected:
    // Fetches and waits for the completion (real time limit: the clock is manual).
    FetchResult fetch(const QString& url, bool ignoreCache, qint64 maxAgeHours, int waitMs = 5000) {
        // An empty optional means the completion has not run yet, which lets the helper check both
        // that it does not run inside fetch() and that it arrives within waitMs.
        std::optional<FetchResult> result;
        net.fetch(url, ignoreCache, maxAgeHours, [&](const FetchResult& r) { result = r; });
        EXPECT_FALSE(result.has_value()) << "completion ran inside fetch()";
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, waitMs));
        // The wait above is a non-fatal EXPECT, so the code gets here even without a completion;
        // value_or then hands back a default result instead of reading an empty optional.
        return result.value_or(FetchResult{});
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before CacheNet exists, and clock and server both outlive it.
    test::ScopedManualClock clock;
    LocalHttpServer server;
    CacheNet net;
};

TEST_F(CacheNetTest, StatusOkIsReturnedAndServedFromMemoryWithinTheAge) {
    server.answer("/doc.json", {200, R"({"a":1})"});
    const FetchResult first = fetch(server.url("/doc.json"), false, 1);
    ASSERT_TRUE(first.ok()) << first.failure->description.toStdString();
    EXPECT_EQ(first.data, QByteArray(R"({"a":1})"));

    // One hour is 3600 s, so at 3599 s the entry is still young enough. The answer is changed as
    // well, so a second request would show in the body and in the count.
    clock->advance(3599);
    server.answer("/doc.json", {200, "changed"});
    const FetchResult second = fetch(server.url("/doc.json"), false, 1);
    EXPECT_EQ(second.data, QByteArray(R"({"a":1})"));
    EXPECT_EQ(server.requests("/doc.json"), 1);
}

TEST_F(CacheNetTest, EntryExactlyAtTheAgeLimitIsFetchedAgain) {
    server.answer("/doc.json", {200, "v1"});
    ASSERT_TRUE(fetch(server.url("/doc.json"), false, 24).ok());
    // 24 * 3600 = 86400 s puts the age exactly on the limit. An entry must be strictly younger
    // than the limit to be served, so this one is fetched again.
    clock->advance(24 * 3600);
    server.answer("/doc.json", {200, "v2"});
    EXPECT_EQ(fetch(server.url("/doc.json"), false, 24).data, QByteArray("v2"));
    EXPECT_EQ(server.requests("/doc.json"), 2);
}

TEST_F(CacheNetTest, ZeroHoursNeverServesFromCacheUnlessTheEntryLiesInTheFuture) {
    server.answer("/doc.json", {200, "v1"});
    ASSERT_TRUE(fetch(server.url("/doc.json"), false, 0).ok());
    // The clock has not moved, so the entry's age is 0, which is not below a limit of 0 hours: a
    // second request goes out.
    ASSERT_TRUE(fetch(server.url("/doc.json"), false, 0).ok());
    EXPECT_EQ(server.requests("/doc.json"), 2);

    // The entry is now 60 s ahead of the clock. Its age of -60 is below the limit of 0, so it is
    // served and the count stays at 2.
    clock->setNow(clock->now() - 60); // the clock was set back
    EXPECT_EQ(fetch(server.url("/doc.json"), false, 0).data, QByteArray("v1"));
    EXPECT_EQ(server.requests("/doc.json"), 2);
}

TEST_F(CacheNetTest, ForcedFetchRefreshesOnSuccessAndKeepsTheEntryOnFailure) {
    server.answer("/doc.json", {200, "v1"});
    ASSERT_TRUE(fetch(server.url("/doc.json"), false, 1).ok());

    server.answer("/doc.json", {200, "v2"});
    EXPECT_EQ(fetch(server.url("/doc.json"), true, 1).data, QByteArray("v2"));

    // Both statuses must give the same error and no body: the text of an error page is not passed
    // on as data.
    for (int status : {404, 500}) {
        server.answer("/doc.json", {status, "error page"});
        const FetchResult failed = fetch(server.url("/doc.json"), true, 1);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.failure->cacheNetError(), CacheNetError::networkError) << status;
        EXPECT_TRUE(failed.data.isEmpty());
    }
    // The server still answers 500 here, so "v2" can only come from the entry that the forced
    // failures left in place.
    EXPECT_EQ(fetch(server.url("/doc.json"), false, 1).data, QByteArray("v2"));
    EXPECT_EQ(net.cachedEntry(CacheNet::cacheKey(server.url("/doc.json")))->data, QByteArray("v2"));
}

TEST_F(CacheNetTest, NotFoundIsANetworkErrorAndCachesNothing) {
    const FetchResult result = fetch(server.url("/missing.json"), false, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->kind, FetchFailure::Kind::networkError);
    EXPECT_FALSE(net.cachedEntry(CacheNet::cacheKey(server.url("/missing.json"))).has_value());
}

TEST_F(CacheNetTest, SilentServerTimesOutWithATransferError) {
    server.answer("/slow.json", {200, {}, true});
    std::optional<FetchResult> result;
    net.fetch(server.url("/slow.json"), false, 1, [&](const FetchResult& r) { result = r; });
    // The clock may move only once the request has reached the server; the timeout is then
    // measured on a transfer that is really under way.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("/slow.json") == 1; }));
    clock->advance(CacheNet::defaultTimeoutSeconds - 1);
    // The condition is never true, so this just runs the event loop for 50 ms of real time, giving
    // a timeout that fires a second early the chance to show.
    test::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(result.has_value());

    clock->advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->failure->kind, FetchFailure::Kind::transport);
    EXPECT_TRUE(result->failure->timedOut);
    // A transport failure has no CacheNetError counterpart, unlike a bad status or an unusable
    // address, which do map to one.
    EXPECT_FALSE(result->failure->cacheNetError().has_value());
    EXPECT_FALSE(result->failure->description.isEmpty());
}

TEST_F(CacheNetTest, RefusedConnectionIsATransferError) {
    // Listening on port 0 lets the system pick a free port. Closing the socket again leaves a port
    // number on which nobody listens, so the connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString url = QString("http://127.0.0.1:%1/doc.json").arg(closed.serverPort());
    closed.close();
    const FetchResult result = fetch(url, false, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->kind, FetchFailure::Kind::transport);
}

TEST_F(CacheNetTest, BodyOverTheCapFails) {
    net.setMaxBodyBytes(1024);
    server.answer("/big.json", {200, QByteArray(4096, 'x')});
    const FetchResult result = fetch(server.url("/big.json"), false, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->kind, FetchFailure::Kind::transport);
    EXPECT_FALSE(net.cachedEntry(CacheNet::cacheKey(server.url("/big.json"))).has_value());
}

// An 80 MiB answer against the default 8 MiB cap, announced or chunked: refused without being
// held, so the process's memory neither climbs by the body's size nor stays up afterwards.
TEST_F(CacheNetTest, AHugeBodyIsRefusedWithoutBeingHeld) {
    constexpr qint64 body = 80LL << 20;
    constexpr qint64 mib = 1 << 20;
    server.answer("/warm.json", {200, "{}"});
    ASSERT_TRUE(fetch(server.url("/warm.json"), true, 1).ok()); // the network layer's own memory
    for (const auto framing : {BulkHttpServer::Framing::announcedLength, BulkHttpServer::Framing::chunked}) {
        const char* name = framing == BulkHttpServer::Framing::chunked ? "chunked" : "announced length";
        BulkHttpServer bulk(body, framing);
        // The baseline is taken after the warm-up fetch and after the bulk server is set up, so
        // their memory does not count towards the growth.
        const qint64 before = test::residentBytes();
        // The peak can be judged only if its counter could be reset; otherwise it may still hold
        // an earlier, higher value, and the peak check is skipped.
        const bool peakReset = test::resetPeakResident();
        const FetchResult result = fetch(bulk.url("/manifest.json"), true, 1, 60000);
        ASSERT_FALSE(result.ok()) << name;
        EXPECT_EQ(result.failure->description, localized("vantaloop.net.error.too_large")) << name;
        EXPECT_TRUE(result.data.isEmpty()) << name;
        // Objects handed to deleteLater() are freed only when their event is delivered. Delivering
        // these events now keeps such objects from being measured as memory still held.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#if !defined(__SANITIZE_ADDRESS__) // its quarantine keeps freed memory resident on purpose
        const qint64 after = test::residentBytes();
        EXPECT_LT(after - before, 24 * mib)
            << name << ": " << before / mib << " -> " << after / mib << " MiB";
        if (peakReset) {
            EXPECT_LT(test::peakResidentBytes() - before, 32 * mib)
                << name << ": peak " << test::peakResidentBytes() / mib << " MiB from " << before / mib;
        }
#else
        (void)before;
        (void)peakReset;
#endif
        // Reading stopped at the cap: the rest of the body was never asked for.
        EXPECT_LT(bulk.bytesSent(), 40 * mib) << name;
        EXPECT_FALSE(net.cachedEntry(CacheNet::cacheKey(bulk.url("/manifest.json"))).has_value()) << name;
    }
}

TEST_F(CacheNetTest, UnusableAddressesFailWithInvalidUrlBeforeAnyNetworkActivity) {
    for (const QString& url : {QString("not a url"), QString("http://"), QString("file:///etc/passwd"),
                               QString("ftp://127.0.0.1/x"), QString()}) {
        // The helper also checks that the completion does not run inside fetch(), so even an
        // address refused at once is reported later, from the event loop.
        const FetchResult result = fetch(url, false, 1);
        ASSERT_FALSE(result.ok()) << url.toStdString();
        EXPECT_EQ(result.failure->cacheNetError(), CacheNetError::invalidURL) << url.toStdString();
    }
}

TEST(CacheNetKey, PercentEncodesOutsideTheHostAllowedSet) {
    // Slash, space and question mark are encoded, while the colon, the dots and the equals sign
    // stay as they are.
    EXPECT_EQ(CacheNet::cacheKey("https://example.org/a b?x=1"), "https:%2F%2Fexample.org%2Fa%20b%3Fx=1");
    // Characters outside ASCII are encoded byte by byte from UTF-8: this letter is the two bytes
    // C3 A4.
    EXPECT_EQ(CacheNet::cacheKey("ä"), "%C3%A4");
}

} // namespace
