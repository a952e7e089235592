#pragma once

#include <QLibrary>
#include <QString>

namespace vl {

// A system library mapped when a feature first needs it rather than at every start: each library
// linked to the executable is mapped and relocated before `main` runs, and the app's start
// (its tray icon) waits for all of them. The library stays mapped once loaded.
//
// A table of the functions a feature uses holds one member per function, named and typed as the
// library's header declares it, and is filled with VL_BIND:
//     struct Psl { decltype(&::psl_builtin) psl_builtin = nullptr; };
//     LoadedLibrary library(QStringLiteral("libpsl.so.5"));
//     VL_BIND(library, table, psl_builtin);
// It is used only when `error()` is empty afterwards; otherwise that says what was missing.
class LoadedLibrary {
public:
    // `soname`: the library's file name with its interface version, e.g. "libpsl.so.5".
    explicit LoadedLibrary(const QString& soname);

    template <class Function> void bind(Function*& slot, const char* symbol) {
        slot = reinterpret_cast<Function*>(resolve(symbol));
    }

    // Empty when the library and every function bound so far were found.
    const QString& error() const { return error_; }

private:
    QFunctionPointer resolve(const char* symbol);

    QLibrary library_;
    QString error_;
};

} // namespace vl

// Binds `table.name` to the library's function of the same name.
#define VL_BIND(library, table, name) (library).bind((table).name, #name)
