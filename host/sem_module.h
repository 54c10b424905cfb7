// The version-3 side of an instance: the processor the library's factory makes, and the host
// object it is given, whose IMpHost calls reach the instance (host/instance.h) as the
// version-2 host requests do. As the host does, the object has two faces: setHost receives
// its IGmpiHost face, a different address from the IMpHost face the processor asks it for.
// The object is not reference-counted: it lives exactly as long as the instance.
#ifndef HOST_SEM_MODULE_H
#define HOST_SEM_MODULE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/library.h"
#include "kit/sem/sem_abi.h"

namespace host {

class Instance;

// The interface's texts are UTF-16; ours (ids, table names) ASCII. A unit beyond ASCII reads
// as '?'; at most `maxUnits` units are read.
std::u16string utf16OfAscii(const std::string& ascii);
std::string asciiOfUtf16(const char16_t* text, size_t maxUnits = 1024);

class SemModule {
public:
    // Makes the processor (createInstance2 with the description's id, IMpPlugin2) and gives it
    // the host; throws host::Error naming the library when any step is refused.
    SemModule(Instance& instance, const Library& library);
    ~SemModule();
    SemModule(const SemModule&) = delete;
    SemModule& operator=(const SemModule&) = delete;

    int32_t open() { return plugin_->table->open(plugin_); }
    int32_t setBuffer(int32_t pin, float* buffer) { return plugin_->table->setBuffer(plugin_, pin, buffer); }
    void process(int32_t count, const sem::MpEvent* events) { plugin_->table->process(plugin_, count, events); }
    // One of the module's own questions (our traits opcode), through the processor's
    // describe face; 0 when it has none.
    intptr_t describe(int32_t opcode, int32_t index, void* record);

    // Either face of the host object: the address of its table, then the object behind it.
    struct Face {
        const void* table;
        SemModule* owner;
    };

private:
    void releaseProcessor();
    static SemModule& of(void* self) { return *static_cast<Face*>(self)->owner; }
    static int32_t MP_STDCALL queryInterface(void* self, const sem::MpGuid* iid, void** ret);
    static int32_t MP_STDCALL addRef(void*);
    static int32_t MP_STDCALL release(void*);
    static int32_t MP_STDCALL setPin(void* self, int32_t time, int32_t pin, int32_t size, const void* data);
    static int32_t MP_STDCALL setPinStreaming(void* self, int32_t time, int32_t pin, int32_t isStreaming);
    static int32_t MP_STDCALL sleep(void* self);
    static int32_t MP_STDCALL sendMessageToGui(void* self, int32_t id, int32_t size, const void* data);
    static int32_t MP_STDCALL getBlockSize(void* self, int32_t* ret);
    static int32_t MP_STDCALL getSampleRate(void* self, float* ret);
    static int32_t MP_STDCALL getHandle(void* self, int32_t* ret);
    static int32_t MP_STDCALL getHostId(void* self, int32_t maxChars, char16_t* ret);
    static int32_t MP_STDCALL getHostVersion(void* self, int32_t* ret);
    static int32_t MP_STDCALL getRegisteredName(void* self, int32_t maxChars, char16_t* ret);
    static int32_t MP_STDCALL createPinIterator(void* self, void** ret);
    static int32_t MP_STDCALL isCloned(void* self, int32_t* ret);
    static int32_t MP_STDCALL createCloneIterator(void* self, void** ret);
    static int32_t MP_STDCALL allocateSharedMemory(void* self, const char16_t* name, void** ret, float sampleRate,
                                                   int32_t sizeBytes, int32_t* needInitialise);
    static int32_t MP_STDCALL resolveFilename(void* self, const char16_t* shortName, int32_t maxChars, char16_t* ret);
    static int32_t MP_STDCALL openProtectedFile(void* self, const char16_t* shortName, void** ret);
    static int32_t MP_STDCALL gmpiSetPinStreaming(void* self, int32_t time, int32_t pin, bool isStreaming);
    static int32_t MP_STDCALL gmpiSetLatency(void* self, int32_t samples);
    static int32_t MP_STDCALL gmpiGetBlockSize(void* self);
    static float MP_STDCALL gmpiGetSampleRate(void* self);
    static int32_t MP_STDCALL gmpiGetHandle(void* self);

    static const sem::HostTable kHostTable;
    static const sem::GmpiHostTable kGmpiTable;

    Instance& instance_;
    Face host_{&kHostTable, this};
    Face gmpi_{&kGmpiTable, this};
    sem::Interface<sem::PluginTable>* plugin_ = nullptr;
    sem::Interface<sem::DescribeTable>* describe_ = nullptr;
};

}  // namespace host

#endif
