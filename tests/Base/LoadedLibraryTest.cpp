/*
 * Loads shared libraries by name at run time and binds their functions into a struct of function
 * pointers with VL_BIND, with zlib as the sample. The first miss is kept in error() and later
 * binds leave their pointers null, so a caller can bind everything and check error() once before
 * calling.
 */
#include "Base/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace vl;

namespace {

// zlib: installed wherever Qt is.
struct Zlib {
    // The type comes from the zlib header, and the member carries the function's own name because
    // VL_BIND takes one name for both.
    decltype(&::zlibVersion) zlibVersion = nullptr;
    decltype(&::crc32) crc32 = nullptr;
};

} // namespace

TEST(LoadedLibrary, AnInstalledLibrarysFunctionsAreCalledThroughTheTable) {
    LoadedLibrary library(QStringLiteral("libz.so.1"));
    Zlib z;
    VL_BIND(library, z, zlibVersion);
    VL_BIND(library, z, crc32);
    ASSERT_TRUE(library.error().isEmpty()) << library.error().toStdString();
    EXPECT_STREQ(z.zlibVersion(), ZLIB_VERSION);
    const unsigned char text[] = "123456789";
    EXPECT_EQ(z.crc32(0, text, 9), 0xCBF43926UL); // the CRC-32 check value
}

TEST(LoadedLibrary, WhatIsMissingIsNamedAndNothingIsBound) {
    LoadedLibrary absent(QStringLiteral("libvl-not-installed.so.7"));
    Zlib z;
    VL_BIND(absent, z, zlibVersion);
    EXPECT_EQ(z.zlibVersion, nullptr);
    EXPECT_TRUE(absent.error().startsWith("libvl-not-installed.so.7 cannot be loaded"))
        << absent.error().toStdString();

    // A function the library lacks: named, and the first miss stays what error() says.
    LoadedLibrary zlib(QStringLiteral("libz.so.1"));
    struct {
        decltype(&::zlibVersion) noSuchFunction = nullptr;
        decltype(&::zlibVersion) zlibVersion = nullptr;
    } table;
    VL_BIND(zlib, table, noSuchFunction);
    VL_BIND(zlib, table, zlibVersion);
    EXPECT_EQ(table.noSuchFunction, nullptr);
    // zlib does have this function; it stays null because the bind before it failed.
    EXPECT_EQ(table.zlibVersion, nullptr);
    EXPECT_TRUE(zlib.error().contains("has no function noSuchFunction")) << zlib.error().toStdString();
}
