#include "kit/sem/factory.h"

namespace sem {

namespace {

struct Factory {
    Interface<FactoryTable> face;
    ModuleMaker maker;
};

Factory& of(void* self) { return *static_cast<Factory*>(self); }

// Whether the UTF-16 text `id` is the ASCII text `ascii`.
bool sameId(const char16_t* id, const char* ascii) {
    if (id == nullptr || ascii == nullptr) return false;
    size_t i = 0;
    for (; ascii[i] != '\0'; ++i)
        if (id[i] != static_cast<char16_t>(static_cast<unsigned char>(ascii[i]))) return false;
    return id[i] == u'\0';
}

int32_t SEM_ENTRY queryInterface(void* self, const MpGuid* iid, void** ret) {
    if (ret == nullptr) return kNoSupport;
    *ret = nullptr;
    if (iid == nullptr || !(*iid == kIidUnknown || *iid == kIidFactory || *iid == kIidFactory2)) return kNoSupport;
    *ret = self;
    return kOk;
}

int32_t SEM_ENTRY addRef(void*) { return 1; }
int32_t SEM_ENTRY release(void*) { return 1; }

int32_t SEM_ENTRY createInstance2(void* self, const char16_t* id, int32_t subType, void** ret) {
    if (ret == nullptr) return kNoSupport;
    *ret = nullptr;
    // No GUI object and no controller: the host draws the module's pins itself.
    if (subType != kSubTypeAudio || !sameId(id, of(self).maker.id)) return kNoSupport;
    Processor* processor = Processor::create(of(self).maker);
    if (processor == nullptr) return kFail;
    *ret = processor->unknown();
    return kOk;
}

// The older form: the processor made as above, then given the host at once.
int32_t SEM_ENTRY createInstance(void* self, const char16_t* id, int32_t subType, void* host, void** ret) {
    const int32_t result = createInstance2(self, id, subType, ret);
    if (result != kOk || host == nullptr) return result;
    auto* plugin = static_cast<Interface<PluginTable>*>(*ret);
    plugin->table->setHost(plugin, host);
    return kOk;
}

// The interface version this kit implements is the one the host maker's kit 3.08 describes.
int32_t SEM_ENTRY getSdkInformation(void*, int32_t* sdkVersion, int32_t maxChars, char16_t* compilerText) {
    if (sdkVersion != nullptr) *sdkVersion = 30800;
    if (compilerText != nullptr && maxChars > 0) {
        const char* name = "GCC";
        int32_t i = 0;
        for (; name[i] != '\0' && i + 1 < maxChars; ++i) compilerText[i] = static_cast<char16_t>(name[i]);
        compilerText[i] = u'\0';
    }
    return kOk;
}

const FactoryTable kTable = {
    {&queryInterface, &addRef, &release}, &createInstance, &getSdkInformation, &createInstance2,
};

}  // namespace

int32_t getFactory(const ModuleMaker& maker, void** returnFactory) {
    if (returnFactory == nullptr) return kFail;
    // Made on first use; one object for the library's life.
    static Factory factory{{&kTable}, maker};
    *returnFactory = &factory;
    return kOk;
}

}  // namespace sem
