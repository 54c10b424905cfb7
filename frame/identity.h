// What each deliverable supplies to the shared exports: its identity and its factory.
#ifndef FRAME_IDENTITY_H
#define FRAME_IDENTITY_H

#include <cstdint>
#include <new>

#include "kit/SEModule_base.h"

namespace frame {

struct Identity {
    const char* id1;
    const char* id2;
    const char* about;
    int32_t flags;
};

// The flags word every deliverable but the first oscillator writes.
inline constexpr int32_t kDefaultFlags = 2240;

// Defined once per deliverable, next to its Module.
const Identity& moduleIdentity();
SEModule_base* createModule(SEHostCallback hostCallback, void* reserved);

template <class M>
SEModule_base* create(SEHostCallback hostCallback, void* reserved) {
    return new (std::nothrow) M(hostCallback, reserved);
}

}  // namespace frame

#endif
