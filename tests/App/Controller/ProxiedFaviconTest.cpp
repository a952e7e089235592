// A proxied link's icon, fetched before any proxied page has opened in this run: the fetch waits
// for the proxy password from the keyring (the test desktop's real one) and logs in with it.
#include "App/Controller/BrowserWiring.h"
#include "Base/AppIdentity.h"
#include "Base/SettingsStore.h"
#include "Browser/ProxyPasswordStore.h"
#include "Browser/TestProxies.h"
#include "Launcher/Data/DataManager.h"
#include "support/KeyringTurn.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>

using namespace vl;

TEST(ProxiedFavicon, IsFetchedWithTheKeyringsPasswordBeforeAnyProxiedPageOpened) {
    if (qEnvironmentVariable("VL_TEST_KEYRING") != "1")
        GTEST_SKIP() << "no test keyring (run under with-desktop.sh)";
    test::KeyringTurn turn(test::KeyringTurn::Use::shared);
    LocalHttpServer site; // answers at once (no icon), so the fetch ends quickly
    test::TestHttpProxy proxy(QStringLiteral("alice"), QStringLiteral("secret"));
    auto& settings = SettingsStore::shared();
    settings.setValue("launcherProxyType", 1);
    settings.setValue("launcherProxyHost", "127.0.0.1");
    settings.setValue("launcherProxyPort", QString::number(proxy.port()));
    settings.setValue("launcherProxyUser", "alice");
    // Saved by an earlier run: this run has not read it yet.
    ProxyPasswordStore earlierRun(AppIdentity::bundleId().isEmpty() ? AppIdentity::appName()
                                                                    : AppIdentity::bundleId(),
                                  QStringLiteral("launcherProxyPassword"), settings);
    std::optional<ProxyPasswordStore::Status> saved;
    earlierRun.write("secret", [&](const ProxyPasswordStore::Result& r) { saved = r.status; });
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }, 20000));
    ASSERT_EQ(*saved, ProxyPasswordStore::Status::ok);
    ASSERT_EQ(ProxyPasswordStore::shared().currentPassword(), "");

    wireBrowserHooks();
    auto fetch = DataManager::shared().hooks().fetchFavicon;
    ASSERT_TRUE(fetch);
    std::atomic<bool> finished = false;
    QThreadPool::globalInstance()->start([&] {
        fetch(QStringLiteral("http://site.test:%1/").arg(site.port()), true);
        finished = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return finished.load(); }, 30000));
    EXPECT_GE(proxy.plainRequests(), 1) << "the proxy never let the icon's request through";
    EXPECT_EQ(ProxyPasswordStore::shared().currentPassword(), "secret");
}
