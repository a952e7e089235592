#pragma once

namespace vl {

// Under LeakSanitizer the libraries loaded now stay mapped until its check at exit. The GL
// driver is unloaded when the display closes, at the application object's end, together with
// the memory its own globals still point to; the check would then count that memory as lost,
// from a module it can no longer name. Mapped, what a library holds counts as held, and what a
// library really loses is reported with its name. For the sanitized builds; call once, after the
// event loop has ended.
void keepLibrariesMappedForTheLeakCheck();

} // namespace vl
