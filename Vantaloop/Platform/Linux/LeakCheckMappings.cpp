/*
 * Lists the libraries already loaded, then reopens each to pin it in memory.
 */
#include "Platform/Linux/LeakCheckMappings.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace vl {

void keepLibrariesMappedForTheLeakCheck() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            // The main program has an empty name.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD loads nothing new; RTLD_NODELETE pins the resident library.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace vl
