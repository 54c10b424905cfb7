/*
 * Loads module libraries by name from ZR_LIB_DIR, keeping each one for later callers, and supplies
 * the benchmark program's main.
 */
#include "bench/bench_support.h"

#include <map>

namespace zrbench {

std::shared_ptr<host::Library> deliverable(const std::string& name) {
    static std::map<std::string, std::shared_ptr<host::Library>> loaded;
    auto& lib = loaded[name];
    if (!lib) lib = host::Library::load(std::string(ZR_LIB_DIR) + "/" + name + ".so");
    return lib;
}

}  // namespace zrbench

BENCHMARK_MAIN();
