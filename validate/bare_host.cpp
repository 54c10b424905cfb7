/*
 * Makes module records with no patch around them and reads from them what a module declares.
 * pinTable and moduleTraits choose their way by the library's face: for Version3 they build a
 * host::Instance in a temporary Host, otherwise they go through readBare, which makes a record,
 * sets its rate and block size, reads it and closes it.
 */
#include "validate/bare_host.h"

#include "host/error.h"

namespace validate {

intptr_t bareHost(SEModuleRecord*, int32_t request, intptr_t index, intptr_t, void*, float) {
    // For this request `index` carries the address of the caller's float pointer, so null is
    // written through it; other requests write nothing.
    if (request == SE_REQ_SHARED_TABLE && index != 0) *reinterpret_cast<float**>(index) = nullptr;
    return 0;
}

SEModuleRecord* makeBare(const LibraryPtr& lib) {
    return static_cast<SEModuleRecord*>(lib->makeModule()(0, 1, &bareHost, nullptr));
}

void destroyRecord(SEModuleRecord* r) { r->dispatch(r, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f); }

namespace {

// `read` of a record given its rate and block size, as before open.
template <class Read>
auto readBare(const LibraryPtr& lib, Read read) {
    SEModuleRecord* r = makeBare(lib);
    if (r == nullptr) throw host::Error("makeModule(0, 1) returned null");
    r->dispatch(r, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    r->dispatch(r, SE_OP_SET_BLOCK_SIZE, 0, 64, nullptr, 0.0f);
    auto answer = read(r);
    destroyRecord(r);
    return answer;
}

}  // namespace

// Through version 3: the description's pins, and the traits an unopened processor declares.
std::vector<host::PinInfo> pinTable(const LibraryPtr& lib) {
    if (lib->face() == host::Interface::Version3) {
        host::Host h;
        return host::Instance(h, lib, lib->name(), 48000.0f, 64).pins();
    }
    return readBare(lib, [](SEModuleRecord* r) { return host::readPinTable(r); });
}

host::ModuleTraits moduleTraits(const LibraryPtr& lib) {
    if (lib->face() == host::Interface::Version3) {
        host::Host h;
        return host::Instance(h, lib, lib->name(), 48000.0f, 64).traits();
    }
    return readBare(lib, [](SEModuleRecord* r) { return host::readModuleTraits(r); });
}

}  // namespace validate
