// A loaded module library: the face our hosts drive it through, its exports for that face and
// its identity. The version-2 face is the two exports makeModule and getModuleProperties; the
// version-3 face is the one export MP_GetFactory and the module's description (the XML
// resource GMPXML 1 of a Windows library, NAME.xml beside a Linux one).
#ifndef HOST_LIBRARY_H
#define HOST_LIBRARY_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/pin_info.h"
#include "kit/se_abi.h"
#include "kit/sem/sem_abi.h"

namespace host {

struct ModuleIdentity {
    std::string id1;
    std::string id2;
    std::string about;
    int32_t flags = 0;
};

// The host interface a library is driven through.
enum class Interface { Version2, Version3 };

// What Library::load drives a library through when not told: version 2, unless a program
// chose otherwise (modhost's --sem). A library with only the other face's exports (a .sem
// file has only version 3's) is driven through the face it has.
void setDefaultInterface(Interface face);
Interface defaultInterface();

class Library {
public:
    // Loads by path; throws host::Error naming the path on failure or a missing export.
    static std::shared_ptr<Library> load(const std::string& path, Interface face = defaultInterface());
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
    // Version 3: the description's name and id (as id1 and id2), no about text.
    const ModuleIdentity& identity() const { return identity_; }
    Interface face() const { return face_; }

    SEMakeModuleFn makeModule() const { return makeModule_; }
    SEGetModulePropertiesFn getModuleProperties() const { return getModuleProperties_; }

    // --- version 3 ---
    sem::GetFactoryFn getFactory() const { return getFactory_; }
    // The pins as the description declares them (no traits, no members: an instance asks its
    // processor for the traits).
    const std::vector<PinInfo>& describedPins() const { return describedPins_; }
    const std::string& description() const { return description_; }

private:
    Library() = default;
    void readIdentity();
    void readDescription();
    std::string path_;
    std::string name_;
    Interface face_ = Interface::Version2;
    void* handle_ = nullptr;
    SEMakeModuleFn makeModule_ = nullptr;
    SEGetModulePropertiesFn getModuleProperties_ = nullptr;
    sem::GetFactoryFn getFactory_ = nullptr;
    std::string description_;
    std::vector<PinInfo> describedPins_;
    ModuleIdentity identity_;
};

// Finds a library by path, or by deliverable name in the given directories
// ("vol_add" -> DIR/vol_add.so, .dll or .sem). Returns "" when nothing is found.
std::string findLibrary(const std::string& nameOrPath, const std::string& searchDirs);

}  // namespace host

#endif
