/*
 * Creates a version-3 processor from a library's factory and answers the calls the processor makes
 * to its host. The constructor goes from factory to object to the processor's plugin and describe
 * faces, then hands over the host. From then on the module calls through one of two function
 * tables, whose static functions find the SemModule from the face they were called on and pass
 * pin, sleep and shared-memory requests to the Instance. Requests with no counterpart here get a
 * fixed answer. The references held on the processor are dropped in releaseProcessor, both by the
 * destructor and when setHost is refused.
 */
#include "host/sem_module.h"

#include <string>

#include "host/error.h"
#include "host/instance.h"

namespace host {

namespace {

// maxChars counts the closing zero: with 4, "modhost" is written as "mod" and a zero. A null
// buffer or a size of zero or less writes nothing.
void writeText(const char* text, int32_t maxChars, char16_t* ret) {
    if (ret == nullptr || maxChars <= 0) return;
    int32_t i = 0;
    for (; text[i] != '\0' && i + 1 < maxChars; ++i) ret[i] = static_cast<char16_t>(text[i]);
    ret[i] = u'\0';
}

// Works on an object of unknown type because the interface tables used here begin with the three
// entries of UnknownTable. Gives nullptr when the object refuses the interface; an interface it
// does give is a reference that the caller has to release.
template <class Table>
sem::Interface<Table>* ask(void* object, const sem::MpGuid& iid) {
    auto* unknown = static_cast<sem::Interface<sem::UnknownTable>*>(object);
    void* found = nullptr;
    if (unknown->table->queryInterface(object, &iid, &found) != sem::kOk) return nullptr;
    return static_cast<sem::Interface<Table>*>(found);
}

}  // namespace

std::u16string utf16OfAscii(const std::string& ascii) {
    std::u16string out;
    // Going through unsigned char keeps a byte from 128 up from being sign-extended where char is
    // signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : ascii) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::string asciiOfUtf16(const char16_t* text, size_t maxUnits) {
    std::string out;
    for (size_t k = 0; text[k] != u'\0' && k < maxUnits; ++k) out += text[k] < 128 ? static_cast<char>(text[k]) : '?';
    return out;
}

// Filled by position, so the order here has to follow the fields of sem::HostTable; the inner
// braces are the entries shared with the other table.
const sem::HostTable SemModule::kHostTable = {
    {&SemModule::queryInterface, &SemModule::addRef, &SemModule::release},
    &SemModule::setPin, &SemModule::setPinStreaming, &SemModule::sleep, &SemModule::sendMessageToGui,
    &SemModule::getBlockSize, &SemModule::getSampleRate, &SemModule::getHandle, &SemModule::getHostId,
    &SemModule::getHostVersion, &SemModule::getRegisteredName, &SemModule::createPinIterator,
    &SemModule::isCloned, &SemModule::createCloneIterator, &SemModule::allocateSharedMemory,
    &SemModule::resolveFilename, &SemModule::openProtectedFile,
};

// Shares the functions whose signatures agree with IMpHost. The gmpi ones differ in form:
// streaming comes as a bool, and block size, sample rate and handle are returned directly instead
// of through a pointer.
const sem::GmpiHostTable SemModule::kGmpiTable = {
    {&SemModule::queryInterface, &SemModule::addRef, &SemModule::release},
    &SemModule::setPin, &SemModule::gmpiSetPinStreaming, &SemModule::gmpiSetLatency, &SemModule::sleep,
    &SemModule::gmpiGetBlockSize, &SemModule::gmpiGetSampleRate, &SemModule::gmpiGetHandle,
};

// The destructor does not run for an object whose constructor throws, so each failing step has to
// release what was obtained before it.
SemModule::SemModule(Instance& instance, const Library& library) : instance_(instance) {
    const std::string where = "library '" + library.path() + "'";
    void* factoryObject = nullptr;
    if (library.getFactory() == nullptr || library.getFactory()(&factoryObject) != sem::kOk || factoryObject == nullptr)
        throw Error(where + ": MP_GetFactory gave no factory");
    auto* factory = ask<sem::FactoryTable>(factoryObject, sem::kIidFactory2);
    if (factory == nullptr) throw Error(where + ": its factory is no IMpFactory2");
    const std::u16string id = utf16OfAscii(library.identity().id2);
    void* made = nullptr;
    const int32_t result = factory->table->createInstance2(factory, id.c_str(), sem::kSubTypeAudio, &made);
    // Released before the result is tested, so that the failing path drops the factory as well.
    factory->table->unknown.release(factory);
    if (result != sem::kOk || made == nullptr)
        throw Error(where + ": createInstance2(\"" + library.identity().id2 + "\") answered " + std::to_string(result));
    // Both faces are asked for before `made` is released below: each holds a reference of its own,
    // which keeps the processor alive once the first one is gone.
    plugin_ = ask<sem::PluginTable>(made, sem::kIidPlugin2);
    describe_ = ask<sem::DescribeTable>(made, sem::kIidZrDescribe);
    static_cast<sem::Interface<sem::UnknownTable>*>(made)->table->release(made);
    if (plugin_ == nullptr) {
        // The describe face is optional and may have been given even though the plugin face was
        // refused.
        if (describe_ != nullptr) describe_->table->unknown.release(describe_);
        throw Error(where + ": the module is no IMpPlugin2");
    }
    // The host's IGmpiHost face, as SynthEdit hands it.
    if (plugin_->table->setHost(plugin_, &gmpi_) != sem::kOk) {
        releaseProcessor();
        throw Error(where + ": setHost was refused");
    }
}

SemModule::~SemModule() { releaseProcessor(); }

// Setting the pointers to null lets this run again without releasing twice, and makes describe
// answer 0 afterwards.
void SemModule::releaseProcessor() {
    if (describe_ != nullptr) describe_->table->unknown.release(describe_);
    if (plugin_ != nullptr) plugin_->table->unknown.release(plugin_);
    describe_ = nullptr;
    plugin_ = nullptr;
}

intptr_t SemModule::describe(int32_t opcode, int32_t index, void* record) {
    return describe_ != nullptr ? describe_->table->describe(describe_, opcode, index, record) : 0;
}

// --- the host object ---

int32_t SemModule::queryInterface(void* self, const sem::MpGuid* iid, void** ret) {
    if (ret == nullptr) return sem::kNoSupport;
    *ret = nullptr;
    if (iid == nullptr) return sem::kNoSupport;
    // `self` may be either face; both are a Face whose owner leads to the same object.
    SemModule& m = of(self);
    // The unknown interface gives the IMpHost face whichever face was asked, so that the object
    // has one identity, as COM-style interfaces expect.
    if (*iid == sem::kIidHost || *iid == sem::kIidUnknown) *ret = &m.host_;
    else if (*iid == sem::kIidGmpiHost) *ret = &m.gmpi_;
    else return sem::kNoSupport;
    return sem::kOk;
}

// Not counted: the object lives as long as its instance.
int32_t SemModule::addRef(void*) { return 1; }
int32_t SemModule::release(void*) { return 1; }

// Stands in both tables, since `of` works from either face.
int32_t SemModule::setPin(void* self, int32_t time, int32_t pin, int32_t size, const void* data) {
    return of(self).instance_.semSetPin(time, pin, size, data);
}
int32_t SemModule::setPinStreaming(void* self, int32_t time, int32_t pin, int32_t isStreaming) {
    return of(self).instance_.semSetPinStreaming(time, pin, isStreaming != 0);
}
int32_t SemModule::gmpiSetPinStreaming(void* self, int32_t time, int32_t pin, bool isStreaming) {
    return of(self).instance_.semSetPinStreaming(time, pin, isStreaming);
}
int32_t SemModule::sleep(void* self) { return of(self).instance_.semSleep(); }
// The message is dropped but success is reported, so the module carries on as if it had been
// delivered.
int32_t SemModule::sendMessageToGui(void*, int32_t, int32_t, const void*) { return sem::kOk; }
int32_t SemModule::getBlockSize(void* self, int32_t* ret) {
    if (ret != nullptr) *ret = of(self).instance_.blockSize();
    return sem::kOk;
}
int32_t SemModule::getSampleRate(void* self, float* ret) {
    if (ret != nullptr) *ret = of(self).instance_.sampleRate();
    return sem::kOk;
}
int32_t SemModule::getHandle(void* self, int32_t* ret) {
    // The low 31 bits of the object's address, so the handle is never negative: an address ending
    // in 0x89ABCDE0 gives 0x09ABCDE0. It is taken from the SemModule, not from the face.
    if (ret != nullptr) *ret = static_cast<int32_t>(reinterpret_cast<uintptr_t>(&of(self)) & 0x7FFFFFFF);
    return sem::kOk;
}
int32_t SemModule::getHostId(void*, int32_t maxChars, char16_t* ret) {
    writeText("modhost", maxChars, ret);
    return sem::kOk;
}
int32_t SemModule::getHostVersion(void*, int32_t* ret) {
    if (ret != nullptr) *ret = 100000;
    return sem::kOk;
}
int32_t SemModule::getRegisteredName(void*, int32_t maxChars, char16_t* ret) {
    writeText("", maxChars, ret);
    return sem::kOk;
}
// None of our modules walks its pins or its voices: these are refused.
int32_t SemModule::createPinIterator(void*, void** ret) {
    if (ret != nullptr) *ret = nullptr;
    return sem::kNoSupport;
}
// Unlike the iterators around it, this one succeeds, with the answer 0.
int32_t SemModule::isCloned(void*, int32_t* ret) {
    if (ret != nullptr) *ret = 0;
    return sem::kOk;
}
int32_t SemModule::createCloneIterator(void*, void** ret) {
    if (ret != nullptr) *ret = nullptr;
    return sem::kNoSupport;
}
int32_t SemModule::allocateSharedMemory(void* self, const char16_t* name, void** ret, float sampleRate,
                                        int32_t sizeBytes, int32_t* needInitialise) {
    return of(self).instance_.semSharedMemory(name, ret, sampleRate, sizeBytes, needInitialise);
}
int32_t SemModule::resolveFilename(void*, const char16_t*, int32_t maxChars, char16_t* ret) {
    writeText("", maxChars, ret);
    return sem::kFail;
}
int32_t SemModule::openProtectedFile(void*, const char16_t*, void** ret) {
    if (ret != nullptr) *ret = nullptr;
    return sem::kFail;
}
// The latency is accepted and not kept.
int32_t SemModule::gmpiSetLatency(void*, int32_t) { return sem::kOk; }
int32_t SemModule::gmpiGetBlockSize(void* self) { return of(self).instance_.blockSize(); }
float SemModule::gmpiGetSampleRate(void* self) { return of(self).instance_.sampleRate(); }
int32_t SemModule::gmpiGetHandle(void* self) {
    int32_t h = 0;
    // Goes through getHandle so that a module sees one handle from both faces.
    getHandle(self, &h);
    return h;
}

}  // namespace host
