#include "lv2/host_features.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include "host/patch.h"

namespace bridge {

HostFeatures readFeatures(const LV2_Feature* const* features) {
    HostFeatures out;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (int k = 0; features != nullptr && features[k] != nullptr; ++k) {
        const LV2_Feature* f = features[k];
        if (f->URI == nullptr) continue;
        if (std::strcmp(f->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>(f->data);
        else if (std::strcmp(f->URI, LV2_OPTIONS__options) == 0) options = static_cast<const LV2_Options_Option*>(f->data);
        else if (std::strcmp(f->URI, LV2_WORKER__schedule) == 0) out.schedule = static_cast<const LV2_Worker_Schedule*>(f->data);
        else if (std::strcmp(f->URI, LV2_LOG__log) == 0) out.log = static_cast<const LV2_Log_Log*>(f->data);
    }
    if (map == nullptr) return out;
    out.errorType = map->map(map->handle, LV2_LOG__Error);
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
