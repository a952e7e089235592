#pragma once

namespace vl {

// How the C library keeps memory that was freed. By default it raises its threshold for blocks of
// their own after each big free, so that screen-sized pictures later live in its heaps and stay
// resident after they are freed. Called once at start: blocks from this size on always get pages
// of their own, which go back to the system the moment they are freed.
void returnLargeBlocksAtOnce();

// Hands the free pages the C library keeps in its heaps back to the system (after a burst of
// frees, when the app comes to rest). Does nothing under the sanitizers, whose allocator is their own.
void returnFreedMemory();

// The block size from which returnLargeBlocksAtOnce() gives blocks pages of their own.
constexpr int kOwnPagesFromBytes = 1024 * 1024;

} // namespace vl
