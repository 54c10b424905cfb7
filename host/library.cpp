/*
 * Loads a module library, settles which of its two interfaces it is driven through, and reads the
 * module's identity. A small platform layer hides the Windows and dlopen differences from the
 * loader, which reports failure by throwing Error. On the version-2 path the identity comes from
 * calling the module's own getModuleProperties; on the version-3 path it comes, with the pins,
 * from an XML description. Bare names are turned into paths by a separate search that loads
 * nothing.
 */
#include "host/library.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/error.h"
#include "host/sem_xml.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

namespace {

std::atomic<Interface> preferredInterface{Interface::Version2};

#if defined(_WIN32)
// A bare name finds the build's own kind: the 64-bit build's modules are .sem files.
#if defined(_WIN64)
constexpr const char* kLibrarySuffixes[] = {".sem", ".dll"};
#else
constexpr const char* kLibrarySuffixes[] = {".dll"};
#endif
void* openLibrary(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
// The description the host reads: resource GMPXML, id 1.
bool readDescriptionOf(void* handle, const std::string&, std::string& text) {
    auto module = static_cast<HMODULE>(handle);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), "GMPXML");
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    // The length comes from SizeofResource because resource bytes need not end in a zero; the copy
    // lets the text outlive the module.
    text.assign(static_cast<const char*>(data), SizeofResource(module, found));
    return true;
}
#else
constexpr const char* kLibrarySuffixes[] = {".so"};
void* openLibrary(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first
    // call; RTLD_LOCAL keeps the export names that modules share from resolving across libraries.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) error = dlerror();
    return h;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
// A Linux library has no resources: its description lies beside it, as NAME.xml (as in the
// bundle form of a version-3 module, whose description may be a file of its own).
bool readDescriptionOf(void*, const std::string& path, std::string& text) {
    // The extension is replaced, not appended: dir/Gain.so reads dir/Gain.xml.
    std::ifstream in(std::filesystem::path(path).replace_extension(".xml"), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}
#endif

}  // namespace

void setDefaultInterface(Interface face) { preferredInterface.store(face); }
Interface defaultInterface() { return preferredInterface.load(); }

std::shared_ptr<Library> Library::load(const std::string& path, Interface face) {
    // Owned from the start, so a throw further down still runs the destructor, which closes an
    // opened handle.
    std::shared_ptr<Library> lib(new Library());
    lib->path_ = path;
    lib->name_ = std::filesystem::path(path).stem().string();
    std::string error;
    lib->handle_ = openLibrary(path, error);
    if (lib->handle_ == nullptr) throw Error("cannot load library '" + path + "': " + error);
    lib->makeModule_ = reinterpret_cast<SEMakeModuleFn>(findSymbol(lib->handle_, "makeModule"));
    lib->getModuleProperties_ =
        reinterpret_cast<SEGetModulePropertiesFn>(findSymbol(lib->handle_, "getModuleProperties"));
    lib->getFactory_ = reinterpret_cast<sem::GetFactoryFn>(findSymbol(lib->handle_, "MP_GetFactory"));
    const bool hasVersion2 = lib->makeModule_ != nullptr || lib->getModuleProperties_ != nullptr;
    // Version 3 needs the factory export, and is taken when asked for or when neither version-2
    // export exists. A library with all three exports, asked for Version2, stays version 2; one
    // asked for Version3 without a factory falls through to the version-2 checks.
    if (lib->getFactory_ != nullptr && (face == Interface::Version3 || !hasVersion2)) {
        lib->face_ = Interface::Version3;
        lib->readDescription();
        return lib;
    }
    if (lib->makeModule_ == nullptr)
        throw Error("library '" + path + "' has no export 'makeModule'");
    if (lib->getModuleProperties_ == nullptr)
        throw Error("library '" + path + "' has no export 'getModuleProperties'");
    lib->readIdentity();
    return lib;
}

std::shared_ptr<Library> Library::fromExports(const std::string& name, SEMakeModuleFn makeModule,
                                              SEGetModulePropertiesFn getModuleProperties) {
    // No library is opened here, so the caller must keep both functions callable while this object
    // is in use.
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
    // Zeroed first, so a text the module leaves unset stays null and becomes an empty string
    // below.
    SEModuleProperties properties{};
    if (getModuleProperties_(0, &properties) != 1)
        throw Error("library '" + path_ + "': getModuleProperties(0) did not answer 1");
    auto text = [](const char* s) { return s != nullptr ? std::string(s) : std::string(); };
    identity_ = {text(properties.name), text(properties.id), text(properties.about), properties.interfaceVersion};
}

void Library::readDescription() {
    if (!readDescriptionOf(handle_, path_, description_))
        throw Error("library '" + path_ + "' has no module description (the version-3 face needs one)");
    SemDescription d = readSemXml(description_, "library '" + path_ + "'");
    // This path supplies no about text, and its interface version is 0.
    identity_ = {d.name, d.id, "", 0};
    describedPins_ = std::move(d.pins);
}

Library::~Library() {
    // Unloading invalidates every function pointer taken from the library; an Instance therefore
    // holds a shared_ptr to it.
    if (handle_ != nullptr) closeLibrary(handle_);
}

std::string findLibrary(const std::string& nameOrPath, const std::string& searchDirs) {
    namespace fs = std::filesystem;
    // With an error_code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(nameOrPath, ec)) return nameOrPath;
    // A bare deliverable name only: a name with a directory part is taken as a path.
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.find('\\') != std::string::npos)
        return "";
    std::stringstream dirs(searchDirs);
    std::string dir;
    while (std::getline(dirs, dir, ';')) {
        if (dir.empty()) continue;
        for (const char* suffix : kLibrarySuffixes) {
            // Directory order outranks suffix order, and empty entries are skipped: on Linux,
            // "Gain" with "a;;b" tries a/Gain.so, then b/Gain.so. A miss returns an empty string.
            fs::path candidate = fs::path(dir) / (nameOrPath + suffix);
            if (fs::is_regular_file(candidate, ec)) return candidate.string();
        }
    }
    return "";
}

}  // namespace host
