// Compiled, never run, in the 32-bit Windows build only: the records the host reads have the
// 32-bit layout, whatever guard the frame's own checks sit behind.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/pin_declaration.h"
#include "kit/se_abi.h"

static_assert(sizeof(void*) == 4 && sizeof(intptr_t) == 4, "a 32-bit target");

// The module-properties record: 4-byte text addresses at 0, 4 and 8, the flags word at 20.
static_assert(offsetof(SEModuleProperties, id1) == 0);
static_assert(offsetof(SEModuleProperties, id2) == 4);
static_assert(offsetof(SEModuleProperties, about) == 8);
static_assert(offsetof(SEModuleProperties, flags) == 20);
static_assert(sizeof(SEModuleProperties::flags) == 4);

// A link pin's value is pointer-sized: 32 bits here.
static_assert(std::is_same_v<decltype(&frame::linkPin),
                             void (*)(SEPinProperties*, intptr_t*, const char*, int32_t)>);
static_assert(sizeof(intptr_t) == 4);

// The host callback's result and the dispatch value are pointer-sized as well.
static_assert(sizeof(std::invoke_result_t<SEHostCallback, SEModuleRecord*, int32_t, intptr_t, intptr_t,
                                          void*, float>) == 4);
