#include "host/table_provider.h"

#include "host/error.h"
#include "host/host.h"
#include "wavetables/table_directory.h"

namespace host {

TableProvider::TableProvider(Host& host) {
    // -1: the blocks are not tied to a sample rate. The host's own provider is not refused.
    auto acquire = [&host](const char* name, int32_t floatCount) {
        return host.sharedBlock(name, -1.0f, floatCount, Host::Refusal::Ignored);
    };
    if (!wavetables::buildDirectory(acquire, directory_))
        throw Error("the table provider's shared blocks clash with blocks of another size");
}

}  // namespace host
