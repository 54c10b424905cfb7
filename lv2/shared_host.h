// What every plug-in instance of the bridge in a process shares: one host (its named shared
// blocks and table provider: one harmonic bank however many oscillators run), the module
// libraries, each loaded once with its port layout, and the lock that keeps module opens,
// status changes on the worker thread and destructions from overlapping. The lock is taken in
// instantiate, activate, the worker and cleanup, never in run(). The shared part lives while
// an instance does: the last cleanup unloads the libraries and frees the tables.
#ifndef LV2_SHARED_HOST_H
#define LV2_SHARED_HOST_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/host.h"
#include "host/library.h"
#include "lv2/port_layout.h"

namespace bridge {

struct Deliverable {
    std::shared_ptr<host::Library> library;
    Layout layout;
};

class SharedHost {
public:
    // The process's shared part, made by the first caller.
    static std::shared_ptr<SharedHost> acquire();

    std::mutex& lock() { return lock_; }
    host::Host& host() { return host_; }
    // Loads BUNDLE/NAME.so once and reads its layout; the caller holds lock(). Throws
    // host::Error if it cannot be loaded or is no plug-in.
    const Deliverable& deliverable(const std::string& bundlePath, const std::string& name);

private:
    std::mutex lock_;
    host::Host host_;
    std::map<std::string, Deliverable> deliverables_;  // by library path
};

}  // namespace bridge

#endif
