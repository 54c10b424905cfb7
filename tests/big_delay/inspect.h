// The module's own read-only view of its delay state, reached through the instance's record.
#ifndef TESTS_BIG_DELAY_INSPECT_H
#define TESTS_BIG_DELAY_INSPECT_H

#include "host/instance.h"
#include "modules/big_delay/big_delay.h"

namespace bigdelaytest {

inline big_delay::Module::Inspection inspect(host::Instance& instance) {
    auto* base = static_cast<SEModule_base*>(instance.record()->object);
    return static_cast<big_delay::Module*>(base)->inspect();
}

}  // namespace bigdelaytest

#endif
