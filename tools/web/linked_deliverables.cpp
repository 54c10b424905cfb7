/*
 * Offers the deliverables linked into the program as host::Library objects, in place of loading
 * them from disk. The build's list is expanded twice, once to declare the exports and once to fill
 * the table that both functions read.
 */
#include "tools/web/linked_deliverables.h"

#include <filesystem>
#include <map>

#include "host/error.h"
// ZR_LINKED_DELIVERABLES(X): X(name) for each deliverable, written by the build.
#include "linked_deliverable_list.h"

// Each deliverable's object renamed its two exports NAME_makeModule, NAME_getModuleProperties.
#define ZR_DECLARE_EXPORTS(name)                                                        \
    extern "C" void* name##_makeModule(int32_t, int32_t, SEHostCallback, void*);       \
    extern "C" int32_t name##_getModuleProperties(int32_t, SEModuleProperties*);
ZR_LINKED_DELIVERABLES(ZR_DECLARE_EXPORTS)

namespace web {

namespace {

struct Linked {
    const char* name;
    SEMakeModuleFn makeModule;
    SEGetModulePropertiesFn getModuleProperties;
};

// For a deliverable Foo this gives {"Foo", &Foo_makeModule, &Foo_getModuleProperties}.
#define ZR_LINKED_ENTRY(name) {#name, &name##_makeModule, &name##_getModuleProperties},
constexpr Linked kLinked[] = {ZR_LINKED_DELIVERABLES(ZR_LINKED_ENTRY)};

}  // namespace

std::vector<std::string> linkedNames() {
    std::vector<std::string> names;
    for (const Linked& d : kLinked) names.emplace_back(d.name);
    return names;
}

// Folder and extension are dropped, so "lib/Foo.dll" and "Foo" share one entry. The map keeps each
// library alive until the program ends.
std::shared_ptr<host::Library> linkedLibrary(const std::string& nameOrPath) {
    static std::map<std::string, std::shared_ptr<host::Library>> loaded;
    const std::string name = std::filesystem::path(nameOrPath).stem().string();
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    // If fromExports throws, nothing is stored: the right side of the assignment runs first.
    for (const Linked& d : kLinked)
        if (name == d.name)
            return loaded[name] = host::Library::fromExports(d.name, d.makeModule, d.getModuleProperties);
    throw host::Error("unknown library '" + nameOrPath + "' (not a deliverable of this build)");
}

}  // namespace web
