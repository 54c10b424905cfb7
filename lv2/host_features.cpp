#include "lv2/host_features.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include "host/patch.h"

namespace bridge {

namespace {

// A feature's URI, read without trusting its pointer: lv2file 0.95 hands a plug-in that has a
// worker interface a feature it never filled in, whose URI points anywhere. The read goes
// through the kernel (process_vm_readv on this process), which refuses unmapped memory
// instead of faulting; a page boundary splits it, so that a URI just before an unmapped page
// still reads. Only where the kernel refuses the call itself is the pointer trusted.
std::string uriOf(const LV2_Feature* f) {
    constexpr size_t kLongest = 160;  // every URI the bridge knows is shorter
    if (f->URI == nullptr) return "";
    const auto start = reinterpret_cast<uintptr_t>(f->URI);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t split = std::min<uintptr_t>(kLongest, page - start % page);
    char text[kLongest + 1] = {};
    iovec local{text, kLongest};
    iovec remote[2] = {{reinterpret_cast<void*>(start), split},
                       {reinterpret_cast<void*>(start + split), kLongest - split}};
    const ssize_t n = process_vm_readv(getpid(), &local, 1, remote, split < kLongest ? 2 : 1, 0);
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) return f->URI;
    if (n <= 0) return "";
    const size_t length = strnlen(text, static_cast<size_t>(n));
    return length < static_cast<size_t>(n) ? std::string(text, length) : std::string();
}

}  // namespace

HostFeatures readFeatures(const LV2_Feature* const* features) {
    HostFeatures out;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (int k = 0; features != nullptr && features[k] != nullptr; ++k) {
        const LV2_Feature* f = features[k];
        const std::string uri = uriOf(f);
        if (uri == LV2_URID__map) map = static_cast<const LV2_URID_Map*>(f->data);
        else if (uri == LV2_OPTIONS__options) options = static_cast<const LV2_Options_Option*>(f->data);
        else if (uri == LV2_WORKER__schedule) out.schedule = static_cast<const LV2_Worker_Schedule*>(f->data);
        else if (uri == LV2_LOG__log) out.log = static_cast<const LV2_Log_Log*>(f->data);
    }
    if (map == nullptr) return out;
    out.errorType = map->map(map->handle, LV2_LOG__Error);
    out.sequenceType = map->map(map->handle, LV2_ATOM__Sequence);
    out.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    if (options == nullptr) return out;
    const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
    const LV2_URID nominal = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID maximum = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    int32_t nominalLength = 0, maxLength = 0;
    for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
        if (o->type != atomInt || o->size != sizeof(int32_t) || o->value == nullptr) continue;
        int32_t v;
        std::memcpy(&v, o->value, sizeof v);
        if (o->key == nominal) nominalLength = v;
        if (o->key == maximum) maxLength = v;
    }
    int32_t length = nominalLength > 0 ? nominalLength : maxLength;
    if (nominalLength > 0 && maxLength > 0) length = std::min(nominalLength, maxLength);
    if (length > 0) out.blockLength = std::min(length, host::Patch::kMaxBlock);
    return out;
}

void logError(const HostFeatures& features, const char* format, const char* a, const char* b) {
    if (features.log != nullptr && features.errorType != 0) {
        features.log->printf(features.log->handle, features.errorType, format, a, b);
        return;
    }
    std::fprintf(stderr, format, a, b);
}

}  // namespace bridge
