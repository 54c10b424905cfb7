// Compiled, never run, in the 32-bit Windows build only: the records the host reads have the
// 32-bit layout (kit/se_abi.h asserts every field's offset there), and the members and values
// that travel as pointer-sized integers are 32 bits wide.
#include <cstdint>
#include <type_traits>

#include "frame/pin_declaration.h"
#include "kit/se_abi.h"

static_assert(sizeof(void*) == 4 && sizeof(intptr_t) == 4, "a 32-bit target");

// A link pin's value is the host's 32-bit integer pin.
static_assert(std::is_same_v<decltype(&frame::linkPin),
                             void (*)(SEPinProperties*, intptr_t*, const char*, int32_t)>);

// The host callback's result and the dispatch value are pointer-sized as well.
static_assert(sizeof(std::invoke_result_t<SEHostCallback, SEModuleRecord*, int32_t, intptr_t, intptr_t,
                                          void*, float>) == 4);
