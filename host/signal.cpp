/*
 * Wraps a list of samples as a stream whose closure shares ownership of them, so copies of the
 * signal use one buffer.
 */
#include "host/signal.h"

#include <memory>

namespace host {

Signal Signal::samples(std::vector<float> values) {
    auto data = std::make_shared<std::vector<float>>(std::move(values));
    return streaming([data](int64_t clock) {
        return clock >= 0 && clock < static_cast<int64_t>(data->size())
                   ? (*data)[static_cast<size_t>(clock)]
                   : 0.0f;
    });
}

}  // namespace host
