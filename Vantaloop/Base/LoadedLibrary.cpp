/*
 * Loads the library on construction and looks functions up by name, keeping the first failure as
 * the error text.
 */
#include "Base/LoadedLibrary.h"

namespace vl {

LoadedLibrary::LoadedLibrary(const QString& soname) : library_(soname) {
    if (!library_.load())
        error_ = QStringLiteral("%1 cannot be loaded: %2").arg(soname, library_.errorString());
}

QFunctionPointer LoadedLibrary::resolve(const char* symbol) {
    // Later lookups give null too, so the error keeps naming the first thing missing.
    if (!error_.isEmpty()) return nullptr;
    const QFunctionPointer function = library_.resolve(symbol);
    if (!function)
        error_ =
            QStringLiteral("%1 has no function %2").arg(library_.fileName(), QString::fromLatin1(symbol));
    return function;
}

} // namespace vl
