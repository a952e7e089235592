#pragma once

#include "Input/InputEventManager.h"
#include "Platform/X11/X11InputSource.h"
#include "X11TestDesktop.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vl::test {

// The desktop's input source under an event manager of its own, a small focused application
// window that shows what reaches it, and XTest to type and click; every listener and claim
// goes before the source.
class X11SourceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        source = x11::X11InputSource::create();
        ASSERT_TRUE(source) << "XInput 2.2 and XTest are needed";
        manager = std::make_unique<InputEventManager>(source);
        client = std::make_unique<TestClient>();
    }
    void TearDown() override {
        if (manager) manager->removeAllListeners();
        claims.clear();
        manager.reset();
        source.reset();
        pumpFor(50);
    }
    // True when the base set-up skipped or failed: a derived set-up stops there.
    bool setUpStopped() const { return HasFatalFailure() || IsSkipped(); }

    std::shared_ptr<x11::X11InputSource> source;
    std::unique_ptr<InputEventManager> manager;
    std::unique_ptr<TestClient> client;
    Injector injector;
    std::vector<InputClaim> claims;
};

} // namespace vl::test
