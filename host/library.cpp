/*
 * Opens a module library, looks up its two exports and copies its identity, so that the rest of
 * the host works from one shared object. load and fromExports differ in where the exports come
 * from, and both end in readIdentity, which calls one of them. Platform differences stay in the
 * small functions at the top. The destructor closes the handle, so function pointers taken from a
 * loaded file hold only while its object lives.
 */
#include "host/library.h"

#include <filesystem>
#include <sstream>

#include "host/error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

namespace {

#if defined(_WIN32)
constexpr const char* kLibrarySuffix = ".dll";
void* openLibrary(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
constexpr const char* kLibrarySuffix = ".so";
// RTLD_NOW makes unresolved symbols fail here rather than at a later call. RTLD_LOCAL keeps one
// library's symbols from resolving another's, which matters because every library exports the same
// two names.
void* openLibrary(const std::string& path, std::string& error) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) error = dlerror();
    return h;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

std::shared_ptr<Library> Library::load(const std::string& path) {
    // The constructor is private, so make_shared can't be used. With the object owned from the
    // start, a throw below runs the destructor, which closes the handle if it was opened.
    std::shared_ptr<Library> lib(new Library());
    lib->path_ = path;
    lib->name_ = std::filesystem::path(path).stem().string();
    std::string error;
    lib->handle_ = openLibrary(path, error);
    if (lib->handle_ == nullptr) throw Error("cannot load library '" + path + "': " + error);
    lib->makeModule_ = reinterpret_cast<SEMakeModuleFn>(findSymbol(lib->handle_, "makeModule"));
    lib->getModuleProperties_ =
        reinterpret_cast<SEGetModulePropertiesFn>(findSymbol(lib->handle_, "getModuleProperties"));
    if (lib->makeModule_ == nullptr)
        throw Error("library '" + path + "' has no export 'makeModule'");
    if (lib->getModuleProperties_ == nullptr)
        throw Error("library '" + path + "' has no export 'getModuleProperties'");
    lib->readIdentity();
    return lib;
}

std::shared_ptr<Library> Library::fromExports(const std::string& name, SEMakeModuleFn makeModule,
                                              SEGetModulePropertiesFn getModuleProperties) {
    // handle_ stays null on this path, so the destructor has nothing to close.
    std::shared_ptr<Library> lib(new Library());
    lib->path_ = name;
    lib->name_ = name;
    lib->makeModule_ = makeModule;
    lib->getModuleProperties_ = getModuleProperties;
    if (makeModule == nullptr || getModuleProperties == nullptr)
        throw Error("library '" + name + "' lacks an export");
    lib->readIdentity();
    return lib;
}

void Library::readIdentity() {
    SEModuleProperties properties{};
    if (getModuleProperties_(0, &properties) != 1)
        throw Error("library '" + path_ + "': getModuleProperties(0) did not answer 1");
    auto text = [](const char* s) { return s != nullptr ? std::string(s) : std::string(); };
    // Each text is copied, a null one as empty, so the identity doesn't depend on the module's
    // memory. The fields are filled by position: name goes to id1, id to id2 and interfaceVersion
    // to flags.
    identity_ = {text(properties.name), text(properties.id), text(properties.about), properties.interfaceVersion};
}

Library::~Library() {
    if (handle_ != nullptr) closeLibrary(handle_);
}

std::string findLibrary(const std::string& nameOrPath, const std::string& searchDirs) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_regular_file(nameOrPath, ec)) return nameOrPath;
    // A bare deliverable name only: a name with a directory part is taken as a path.
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.find('\\') != std::string::npos)
        return "";
    std::stringstream dirs(searchDirs);
    std::string dir;
    // The first directory with a match wins and empty entries are skipped: outside Windows,
    // "vol_add" in "a;;b" tries a/vol_add.so, then b/vol_add.so.
    while (std::getline(dirs, dir, ';')) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / (nameOrPath + kLibrarySuffix);
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return "";
}

}  // namespace host
