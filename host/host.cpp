/*
 * Makes zero-filled float blocks on first request, finds them again by name and rate tag, and
 * builds the table provider lazily.
 */
#include "host/host.h"

namespace host {

std::pair<float*, bool> Host::sharedBlock(const std::string& name, float rateTag, int64_t floatCount,
                                          Refusal refusal) {
    if ((refuseSharedBlocks_ && refusal == Refusal::Applied) || floatCount <= 0) return {nullptr, false};
    auto key = std::make_pair(name, rateTag);
    auto it = blocks_.find(key);
    if (it != blocks_.end()) {
        // Made with 512 floats, a block serves a request for 256 but not 1024.
        if (floatCount > it->second.size) return {nullptr, false};
        return {it->second.data.get(), false};
    }
    Block block;
    block.data.reset(new float[static_cast<size_t>(floatCount)]());
    block.size = floatCount;
    // Read before the move below leaves block.data null.
    float* address = block.data.get();
    blocks_.emplace(key, std::move(block));
    return {address, true};
}

const TableProvider& Host::tableProvider() {
    if (!tableProvider_) tableProvider_ = std::make_unique<TableProvider>(*this);
    return *tableProvider_;
}

}  // namespace host
