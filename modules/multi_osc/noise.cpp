#include "modules/multi_osc/noise.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace multi_osc {

namespace {
// Slots of the live instances of this library. A host may make and destroy instances on
// several threads at once: the lock is held while a slot is taken or given back, which
// happens only when an instance is made or destroyed, never while it renders.
std::mutex slotsMutex;

std::vector<bool>& slots() {
    static std::vector<bool> used;
    return used;
}

int32_t takeSlot() {
    std::lock_guard<std::mutex> lock(slotsMutex);
    std::vector<bool>& used = slots();
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i]) {
            used[i] = true;
            return static_cast<int32_t>(i);
        }
    used.push_back(true);
    return static_cast<int32_t>(used.size() - 1);
}
}  // namespace

uint32_t noiseSeedOf(int32_t slot) {
    uint32_t x = static_cast<uint32_t>(slot) + 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x != 0 ? x : 0x2545F491u;
}

NoiseSeedSlot::NoiseSeedSlot() : slot_(takeSlot()), seed_(noiseSeedOf(slot_)) {}

NoiseSeedSlot::~NoiseSeedSlot() {
    std::lock_guard<std::mutex> lock(slotsMutex);
    slots()[static_cast<std::size_t>(slot_)] = false;
}

}  // namespace multi_osc
