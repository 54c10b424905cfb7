/*
 * Loads each library once per name and interface, shares it between callers, and supplies main.
 */
#include "bench/bench_support.h"

#include <map>

namespace zrbench {

std::shared_ptr<host::Library> deliverable(const std::string& name, host::Interface face) {
    static std::map<std::pair<std::string, host::Interface>, std::shared_ptr<host::Library>> loaded;
    // A new key starts as null, so a failed load is tried again next time.
    auto& lib = loaded[{name, face}];
    if (!lib) lib = host::Library::load(std::string(ZR_LIB_DIR) + "/" + name + ".so", face);
    return lib;
}

}  // namespace zrbench

BENCHMARK_MAIN();
