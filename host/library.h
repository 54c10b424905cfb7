// A loaded module library: its two exports and its identity.
#ifndef HOST_LIBRARY_H
#define HOST_LIBRARY_H

#include <cstdint>
#include <memory>
#include <string>

#include "kit/se_abi.h"

namespace host {

struct ModuleIdentity {
    std::string id1;
    std::string id2;
    std::string about;
    int32_t flags = 0;
};

class Library {
public:
    // Loads by path; throws host::Error naming the path on failure or a missing export.
    static std::shared_ptr<Library> load(const std::string& path);
    // A deliverable linked into the program itself (the browser build loads no library files):
    // its two exports by address. Its path and name are `name`. Throws host::Error as load does.
    static std::shared_ptr<Library> fromExports(const std::string& name, SEMakeModuleFn makeModule,
                                                SEGetModulePropertiesFn getModuleProperties);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& path() const { return path_; }
    // The deliverable's name: the file name without directory and extension.
    const std::string& name() const { return name_; }
    const ModuleIdentity& identity() const { return identity_; }

    SEMakeModuleFn makeModule() const { return makeModule_; }
    SEGetModulePropertiesFn getModuleProperties() const { return getModuleProperties_; }

private:
    Library() = default;
    void readIdentity();
    std::string path_;
    std::string name_;
    void* handle_ = nullptr;
    SEMakeModuleFn makeModule_ = nullptr;
    SEGetModulePropertiesFn getModuleProperties_ = nullptr;
    ModuleIdentity identity_;
};

// Finds a library by path, or by deliverable name in the given directories
// ("vol_add" -> DIR/vol_add.so or .dll). Returns "" when nothing is found.
std::string findLibrary(const std::string& nameOrPath, const std::string& searchDirs);

}  // namespace host

#endif
