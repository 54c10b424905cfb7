// What one running host owns across all its instances: the named shared blocks, kept per
// name and sample-rate tag for the host's whole life.
#ifndef HOST_HOST_H
#define HOST_HOST_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/table_provider.h"

namespace host {

class Host {
public:
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Answers a shared-block request: the block's address (null when refused) and whether it
    // is new, in which case the caller fills it. A block asked for again with a larger size
    // than it was made with is refused rather than handed out short.
    // The host's own requests (its table provider) may pass Refusal::Ignored.
    enum class Refusal { Applied, Ignored };
    std::pair<float*, bool> sharedBlock(const std::string& name, float rateTag, int64_t floatCount,
                                        Refusal refusal = Refusal::Applied);

    // Makes every later shared-block request of a module fail, to exercise its fallback.
    void refuseSharedBlocks(bool refuse) { refuseSharedBlocks_ = refuse; }
    size_t sharedBlockCount() const { return blocks_.size(); }

    // The host's table provider for link pins, built on first request.
    const TableProvider& tableProvider();

private:
    struct Block {
        std::unique_ptr<float[]> data;
        int64_t size = 0;
    };
    std::map<std::pair<std::string, float>, Block> blocks_;
    bool refuseSharedBlocks_ = false;
    std::unique_ptr<TableProvider> tableProvider_;
};

}  // namespace host

#endif
