/*
 * Drives a library's factory and the processors it makes through their raw function tables, the
 * way a host does, and reports the first answer that departs from what is expected. The checks get
 * the factory from the library's export, have it make a processor, ask that for its plugin
 * interface, and then run setHost, open, setBuffer and process, some of them deliberately too
 * early or with bad arguments. CountingHost plays the host during this and keeps the tallies that
 * are compared once the processor has been released. Another check sets the library's XML
 * description against its version-2 pin table. A fault comes back as text; an empty string or one
 * starting with "ok:" means the check held.
 */
#include "validate/sem_checks.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/sem_module.h"
#include "host/sem_xml.h"

namespace validate {

namespace {

using sem::Interface;
using sem::MpGuid;

// Asks an object for one of its interfaces. A successful answer carries a reference that the
// caller has to release. A refusal that cleared the pointer gives null, but one that left it set
// gives the non-null marker 1, so a caller expecting null notices. That marker is no object and
// must not be called through or released.
template <class Table>
Interface<Table>* ask(void* object, const MpGuid& iid, int32_t* result = nullptr) {
    // Any interface can be viewed as the unknown one here, because its table begins with
    // queryInterface, addRef and release; the two host tables below are laid out the same way.
    auto* unknown = static_cast<Interface<sem::UnknownTable>*>(object);
    void* found = reinterpret_cast<void*>(1);  // must come back null on a refusal
    const int32_t r = unknown->table->queryInterface(object, &iid, &found);
    if (result != nullptr) *result = r;
    if (r != sem::kOk) return found == nullptr ? nullptr : reinterpret_cast<Interface<Table>*>(1);
    return static_cast<Interface<Table>*>(found);
}

int32_t release(void* object) { return static_cast<Interface<sem::UnknownTable>*>(object)->table->release(object); }
int32_t addRef(void* object) { return static_cast<Interface<sem::UnknownTable>*>(object)->table->addRef(object); }

// A host object as the version-3 host makes one: two faces (setHost receives IGmpiHost, the
// processor asks it for IMpHost), which counts the references handed out and given back, and
// records what the processor sends.
class CountingHost {
public:
    // The table pointer has to come first, since that is where a caller holding only the object's
    // address looks for it. The owner behind it leads the static functions back to the
    // CountingHost.
    struct Face {
        const void* table;
        CountingHost* owner;
    };
    // Both faces store this object's address, and the processor keeps pointers to them, so a
    // CountingHost has to stay where it was built until the processor is gone.
    Face host{&kHostTable, this};
    Face gmpi{&kGmpiTable, this};
    int32_t handedOut = 0;
    int32_t givenBack = 0;
    int32_t blockSize = 64;
    float sampleRate = 48000.0f;
    int32_t badOutputCalls = 0;  // setPin / setPinStreaming naming no output, or at a negative time
    std::vector<std::unique_ptr<float[]>> tables;
    std::vector<int> outputs;  // the pins that are outputs

private:
    // Works for either face, so calls through both end up in the same counters.
    static CountingHost& of(void* self) { return *static_cast<Face*>(self)->owner; }
    static int32_t MP_STDCALL queryInterface(void* self, const MpGuid* iid, void** ret) {
        *ret = nullptr;
        // Asking either face for IMpUnknown gives the same host face, which keeps the object's
        // identity stable. A refused request returns before the count goes up, as no reference was
        // handed out.
        if (*iid == sem::kIidHost || *iid == sem::kIidUnknown) *ret = &of(self).host;
        else if (*iid == sem::kIidGmpiHost) *ret = &of(self).gmpi;
        else return sem::kNoSupport;
        ++of(self).handedOut;
        return sem::kOk;
    }
    // The answers of addRefFn and releaseFn are running totals, not the number of live references:
    // after two references out and one back, the next addRef answers 3. The two totals are equal
    // exactly when everything has been returned.
    static int32_t MP_STDCALL addRefFn(void* self) { return ++of(self).handedOut; }
    static int32_t MP_STDCALL releaseFn(void* self) { return ++of(self).givenBack; }
    bool isOutput(int32_t pin) const {
        for (int p : outputs)
            if (p == pin) return true;
        return false;
    }
    static int32_t MP_STDCALL setPin(void* self, int32_t time, int32_t pin, int32_t, const void*) {
        // A bad call is counted and still answered with kOk, so the processor carries on and the
        // check reads the tally at the end. The outputs list has to be filled beforehand, or even
        // correct calls count as bad.
        if (time < 0 || !of(self).isOutput(pin)) ++of(self).badOutputCalls;
        return sem::kOk;
    }
    static int32_t MP_STDCALL setPinStreaming(void* self, int32_t time, int32_t pin, int32_t) {
        if (time < 0 || !of(self).isOutput(pin)) ++of(self).badOutputCalls;
        return sem::kOk;
    }
    // The other face passes a bool where the host face takes an int32_t; forwarding makes both
    // subject to the same test.
    static int32_t MP_STDCALL gmpiSetPinStreaming(void* self, int32_t time, int32_t pin, bool s) {
        return setPinStreaming(self, time, pin, s ? 1 : 0);
    }
    static int32_t MP_STDCALL ok(void*) { return sem::kOk; }
    static int32_t MP_STDCALL message(void*, int32_t, int32_t, const void*) { return sem::kOk; }
    static int32_t MP_STDCALL getBlockSize(void* self, int32_t* ret) {
        *ret = of(self).blockSize;
        return sem::kOk;
    }
    static int32_t MP_STDCALL getSampleRate(void* self, float* ret) {
        *ret = of(self).sampleRate;
        return sem::kOk;
    }
    static int32_t MP_STDCALL integer(void*, int32_t* ret) {
        *ret = 0;
        return sem::kOk;
    }
    static int32_t MP_STDCALL text(void*, int32_t maxChars, char16_t* ret) {
        // Writes only a terminator, and only if the caller has room for it.
        if (maxChars > 0) ret[0] = u'\0';
        return sem::kOk;
    }
    static int32_t MP_STDCALL refuse(void*, void** ret) {
        *ret = nullptr;
        return sem::kNoSupport;
    }
    static int32_t MP_STDCALL allocate(void* self, const char16_t*, void** ret, float, int32_t bytes, int32_t* isNew) {
        // Every request a table of its own, filled by its caller: enough for these checks.
        *ret = nullptr;
        *isNew = 0;
        if (bytes <= 0) return sem::kFail;
        // Rounds up to whole floats, so 10 bytes become 3 floats (12 bytes), and the trailing
        // parentheses zero them. The size is widened before 3 is added, so a request near the
        // int32_t limit does not overflow. Growth of the vector moves the owning pointers and not
        // the memory, so tables given out earlier stay valid until the host is destroyed.
        of(self).tables.emplace_back(new float[(static_cast<size_t>(bytes) + 3) / 4]());
        *ret = of(self).tables.back().get();
        *isNew = 1;
        return sem::kOk;
    }
    static int32_t MP_STDCALL resolve(void*, const char16_t*, int32_t, char16_t*) { return sem::kFail; }
    static int32_t MP_STDCALL openFile(void*, const char16_t*, void** ret) {
        *ret = nullptr;
        return sem::kFail;
    }
    static int32_t MP_STDCALL latency(void*, int32_t) { return sem::kOk; }
    static int32_t MP_STDCALL gmpiBlock(void* self) { return of(self).blockSize; }
    static float MP_STDCALL gmpiRate(void* self) { return of(self).sampleRate; }
    static int32_t MP_STDCALL gmpiHandle(void*) { return 0; }

    // Entries are matched by position, so their order has to follow the table types. One stub
    // serves several slots that share a signature and need no more than a neutral answer.
    static constexpr sem::HostTable kHostTable = {
        {&queryInterface, &addRefFn, &releaseFn}, &setPin, &setPinStreaming, &ok, &message, &getBlockSize,
        &getSampleRate, &integer, &text, &integer, &text, &refuse, &integer, &refuse, &allocate, &resolve, &openFile};
    static constexpr sem::GmpiHostTable kGmpiTable = {
        {&queryInterface, &addRefFn, &releaseFn}, &setPin, &gmpiSetPinStreaming, &latency, &ok, &gmpiBlock,
        &gmpiRate, &gmpiHandle};
};

// A library without the export and an export that fails give different faults. A success code with
// a null object counts as a failure too.
Interface<sem::FactoryTable>* factoryOf(const LibraryPtr& lib, std::string& fault) {
    void* object = nullptr;
    if (lib->getFactory() == nullptr) {
        fault = "no export MP_GetFactory";
        return nullptr;
    }
    if (lib->getFactory()(&object) != sem::kOk || object == nullptr) {
        fault = "MP_GetFactory did not answer 0 with a factory";
        return nullptr;
    }
    return static_cast<Interface<sem::FactoryTable>*>(object);
}

// A processor made by the factory, as IMpPlugin2 (one reference), or null with `fault` set.
Interface<sem::PluginTable>* makeProcessor(const LibraryPtr& lib, std::string& fault) {
    auto* factory = factoryOf(lib, fault);
    if (factory == nullptr) return nullptr;
    const std::u16string id = host::utf16OfAscii(lib->identity().id2);
    void* made = nullptr;
    if (factory->table->createInstance2(factory, id.c_str(), sem::kSubTypeAudio, &made) != sem::kOk || made == nullptr) {
        fault = "createInstance2 with the description's id made nothing";
        return nullptr;
    }
    auto* plugin = ask<sem::PluginTable>(made, sem::kIidPlugin2);
    // Creation gave one reference and the query a second; dropping the first leaves the returned
    // pointer as the only holder. If the query was refused, this release gives up the sole
    // reference.
    release(made);
    if (plugin == nullptr) fault = "the processor is no IMpPlugin2";
    return plugin;
}

}  // namespace

std::string checkSemFactory(const LibraryPtr& lib) {
    std::string fault;
    auto* factory = factoryOf(lib, fault);
    if (factory == nullptr) return fault;
    for (const MpGuid* iid : {&sem::kIidUnknown, &sem::kIidFactory, &sem::kIidFactory2}) {
        // A successful query adds a reference even though the pointer is the same, hence the
        // release on each pass. The comparison comes first, so null or the marker from a refusal
        // is never released.
        auto* face = ask<sem::FactoryTable>(factory, *iid);
        if (face != factory) return "the factory does not give itself for IMpUnknown, IMpFactory and IMpFactory2";
        release(face);
    }
    if (ask<sem::FactoryTable>(factory, sem::kIidPlugin2) != nullptr)
        return "the factory answers for IMpPlugin2, or leaves the answer set on a refusal";
    const std::u16string id = host::utf16OfAscii(lib->identity().id2);
    const std::u16string wrongIds[] = {u"", host::utf16OfAscii(lib->identity().id2 + "x"), host::utf16OfAscii(lib->identity().id1 + "?")};
    for (const std::u16string& wrong : wrongIds) {
        // Starts non-null so that a factory which refuses but forgets to clear the pointer is
        // caught as well.
        void* made = reinterpret_cast<void*>(1);
        if (factory->table->createInstance2(factory, wrong.c_str(), sem::kSubTypeAudio, &made) != sem::kNoSupport || made != nullptr)
            return "createInstance2 with an unknown id did not answer -2 with null";
    }
    for (int32_t subType : {1, 2, 3, 4, -1, 99}) {
        void* made = reinterpret_cast<void*>(1);
        if (factory->table->createInstance2(factory, id.c_str(), subType, &made) != sem::kNoSupport || made != nullptr)
            return "createInstance2 with subtype " + std::to_string(subType) + " did not answer -2 with null";
    }
    // A processor's identity and its references: the same IMpUnknown every time, one
    // reference per pointer handed out, destroyed at the last release.
    for (int round = 0; round < 2; ++round) {
        void* made = nullptr;
        if (factory->table->createInstance2(factory, id.c_str(), sem::kSubTypeAudio, &made) != sem::kOk || made == nullptr)
            return "createInstance2 with the description's id made nothing";
        auto* unknown = ask<sem::UnknownTable>(made, sem::kIidUnknown);
        auto* plugin = ask<sem::PluginTable>(made, sem::kIidPlugin2);
        if (unknown != made || plugin == nullptr) return "the processor gives another IMpUnknown, or no IMpPlugin2";
        auto* unknownAgain = ask<sem::UnknownTable>(plugin, sem::kIidUnknown);
        if (unknownAgain != made) return "IMpUnknown through IMpPlugin2 is another pointer";
        if (ask<sem::UnknownTable>(made, sem::kIidFactory2) != nullptr) return "the processor answers for IMpFactory2";
        // One reference from creation and three from the successful queries make 4, so this one
        // makes 5. The refused query for IMpFactory2 must have added nothing, or the answer would
        // be 6.
        if (addRef(made) != 5) return "addRef after four references handed out did not answer 5";
        int32_t left = 0;
        // The answers should run 4, 3, 2, 1, and only the last is kept. The reference from addRef
        // remains and keeps the object alive for what follows.
        for (void* p : {made, static_cast<void*>(unknown), static_cast<void*>(plugin), static_cast<void*>(unknownAgain)})
            left = release(p);
        if (left != 1) return "four releases of five references left " + std::to_string(left);
        if (round == 1) {
            // Opened once before it goes: open and destruction release the host in step.
            CountingHost host;
            // The plugin pointer's own reference has been given back, but the one left on the
            // object still keeps it usable. The IGmpiHost face is passed, and the processor has to
            // query it for the host face.
            if (plugin->table->setHost(plugin, &host.gmpi) != sem::kOk) return "setHost with a host's IGmpiHost face was refused";
            if (plugin->table->open(plugin) != sem::kOk) return "open() did not answer 0";
            if (release(made) != 0) return "the last release did not answer 0";
            // Read only after the processor is destroyed, since until then it may rightly hold
            // references to the host.
            if (host.handedOut != host.givenBack)
                return "the processor kept " + std::to_string(host.handedOut - host.givenBack) + " of the host's references";
            continue;
        }
        if (release(made) != 0) return "the last release did not answer 0";
    }
    return "";
}

std::string checkSemDescription(const LibraryPtr& lib) {
    const std::vector<host::PinInfo>& described = lib->describedPins();
    if (described.empty()) return "the description declares no pins";
    const host::SemDescription d = host::readSemXml(lib->description(), lib->path());
    if (d.category.empty()) return "the description names no category";
    // A library with both faces: the description must be the version-2 pin table's, so that
    // a user of both meets the same module.
    if (lib->makeModule() == nullptr) return "ok: " + std::to_string(described.size()) + " pins";
    // Loads the same file again through its version-2 interface, so that its pins come from the
    // module's own table and not from the XML.
    const auto both = host::Library::load(lib->path(), host::Interface::Version2);
    const std::vector<host::PinInfo> table = pinTable(both);
    if (both->identity().id1 != lib->identity().id1 || both->identity().id2 != lib->identity().id2)
        return "the description's name and id are not the version-2 identity strings";
    // Has to precede the loop, which uses one index for both lists.
    if (table.size() != described.size())
        return "the description has " + std::to_string(described.size()) + " pins, the version-2 table " +
               std::to_string(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const host::PinInfo& a = table[i];
        const host::PinInfo& b = described[i];
        const std::string where = "pin " + std::to_string(i) + " (" + a.name + ")";
        if (a.name != b.name || a.direction != b.direction || a.datatype != b.datatype || a.flags != b.flags)
            return where + ": name, direction, data type or flags differ from the version-2 table";
        if (a.listText != b.listText) return where + ": the list or range differs from the version-2 table";
        // Defaults are compared for inputs only; a differing default on an output is not reported.
        if (a.isInput() && a.defaultValue() != b.defaultValue())
            return where + ": the default differs from the version-2 table's";
    }
    return "ok: " + std::to_string(described.size()) + " pins, as the version-2 table declares them";
}

std::string checkSemBadHost(const LibraryPtr& lib) {
    std::string fault;
    const std::vector<host::PinInfo>& pins = lib->describedPins();
    {
        // Before setHost and before open: refused, never a crash.
        auto* plugin = makeProcessor(lib, fault);
        if (plugin == nullptr) return fault;
        if (plugin->table->open(plugin) == sem::kOk) return "open() before setHost answered 0";
        float buffer[64] = {};
        if (plugin->table->setBuffer(plugin, 0, buffer) != sem::kFail) return "setBuffer before open did not answer -1";
        // No buffers and no sample rate are set up yet, so this call has to return without
        // touching either.
        plugin->table->process(plugin, 64, nullptr);
        if (plugin->table->setHost(plugin, nullptr) == sem::kOk) return "setHost(null) answered 0";
        release(plugin);
    }
    CountingHost host;
    // Filled before setHost and open, because the processor may send pin values as early as that.
    for (const host::PinInfo& p : pins)
        if (p.direction == SE_DIR_OUT) host.outputs.push_back(p.index);
    auto* plugin = makeProcessor(lib, fault);
    if (plugin == nullptr) return fault;
    if (plugin->table->setHost(plugin, &host.gmpi) != sem::kOk) return "setHost was refused";
    plugin->table->process(plugin, 64, nullptr);  // before open: nothing to render into
    if (plugin->table->open(plugin) != sem::kOk) return "open() did not answer 0";
    // The block length equals the blockSize that CountingHost reports. Raising it here alone would
    // ask the processor for more samples than it was told to expect.
    constexpr int32_t kBlock = 64, kGuard = 16;
    // Each audio pin's buffer between guards; the inputs hold a signal that must stay as it is.
    std::vector<std::vector<float>> buffers(pins.size());
    for (const host::PinInfo& p : pins) {
        const auto i = static_cast<size_t>(p.index);
        if (!p.isAudio()) {
            if (plugin->table->setBuffer(plugin, p.index, nullptr) != sem::kFail)
                return "setBuffer for pin " + std::to_string(p.index) + " (" + p.name + "), no audio pin, did not answer -1";
            continue;
        }
        // 96 floats in all: 0 to 15 are the front guard, 16 to 79 the block and 80 to 95 the rear
        // guard. The processor gets the address of element 16, so writing one sample too early or
        // too late lands on a guard value.
        buffers[i].assign(kBlock + 2 * kGuard, 12345.0f);
        for (int32_t k = 0; k < kBlock; ++k) buffers[i][kGuard + k] = p.isInput() ? 0.25f * std::sin(0.1f * k) : 0.0f;
        if (plugin->table->setBuffer(plugin, p.index, buffers[i].data() + kGuard) != sem::kOk)
            return "setBuffer for audio pin " + std::to_string(p.index) + " did not answer 0";
    }
    const auto count = static_cast<int32_t>(pins.size());
    // The nearest indices on either side of the valid range: with 5 pins, 0 to 4 exist, and 5 and
    // -1 are tried.
    if (plugin->table->setBuffer(plugin, count, buffers[0].data()) != sem::kFail ||
        plugin->table->setBuffer(plugin, -1, buffers[0].data()) != sem::kFail)
        return "setBuffer for a pin that does not exist did not answer -1";
    // A deep copy taken after the signals are written and before the first block is rendered. The
    // original vectors must not be resized from here on, as the processor holds pointers into
    // them.
    const std::vector<std::vector<float>> inputsBefore = buffers;
    // Events a host should not send: pins that do not exist, values of the wrong size, times
    // outside the call, an unknown kind, a list value far outside any list.
    int64_t big = 0x7FFFFFFFFFFFLL;
    const sem::MpEvent bad[] = {
        {0, sem::kEventGraphStart, 0, 0, 0, 0, nullptr, nullptr},
        {-5, sem::kEventPinSet, count + 3, 4, 1, 0, nullptr, nullptr},
        {1, sem::kEventStreamingStart, -1, 0, 0, 0, nullptr, nullptr},
        {2, sem::kEventPinSet, 0, 3, 7, 0, nullptr, nullptr},
        {3, sem::kEventPinSet, 0, 1000, 0, 0, nullptr, nullptr},
        {4, sem::kEventPinSet, 0, 8, 0, 0, reinterpret_cast<char*>(&big), nullptr},
        {5, 777, 0, 0, 0, 0, nullptr, nullptr},
        {9999, sem::kEventStreamingStop, 0, 0, 0, 0, nullptr, nullptr},
    };
    std::vector<sem::MpEvent> list(std::begin(bad), std::end(bad));
    for (const host::PinInfo& p : pins) {
        if (!p.isInput()) continue;
        // Each input once more, of the kind its pin takes and of the kind it does not.
        sem::MpEvent e{30, p.isAudio() ? sem::kEventPinSet : sem::kEventStreamingStart, p.index, 4, 40000, 0, nullptr, nullptr};
        // Stored by value, so the changes made to e below affect only the second event. An audio
        // input thus gets a pin-set at 30 and a streaming start at 40, other inputs a streaming
        // start at 30 and a pin-set at 40.
        list.push_back(e);
        e.timeDelta = 40;
        e.eventType = p.isAudio() ? sem::kEventStreamingStart : sem::kEventPinSet;
        e.parm3 = p.isAudio() ? 0 : -40000;
        list.push_back(e);
    }
    // Linked only once the list is complete, because push_back may move the elements and leave
    // earlier next pointers dangling. The last event keeps its null next, which ends the chain.
    for (size_t k = 0; k + 1 < list.size(); ++k) list[k].next = &list[k + 1];
    // Only the first call carries the events; the two after it render on with whatever state those
    // events left behind.
    for (int call = 0; call < 3; ++call) plugin->table->process(plugin, kBlock, call == 0 ? list.data() : nullptr);
    // Comes before the tallies are read, so that references dropped on destruction are counted.
    release(plugin);
    for (const host::PinInfo& p : pins) {
        if (!p.isAudio()) continue;
        const auto& b = buffers[static_cast<size_t>(p.index)];
        // Each step tests one sample of both guards: k = 0 looks at elements 0 and 80, k = 15 at
        // 15 and 95.
        for (int32_t k = 0; k < kGuard; ++k)
            if (b[static_cast<size_t>(k)] != 12345.0f || b[static_cast<size_t>(kGuard + kBlock + k)] != 12345.0f)
                return "a write outside the buffer of pin " + std::to_string(p.index) + " (" + p.name + ")";
        if (p.isInput() && b != inputsBefore[static_cast<size_t>(p.index)])
            return "a write into the buffer of input " + std::to_string(p.index) + " (" + p.name + ")";
    }
    if (host.badOutputCalls != 0) return "the processor sent a value or status for no output, or at a negative time";
    if (host.handedOut != host.givenBack) return "the processor kept a reference to the host";
    return "";
}

}  // namespace validate
