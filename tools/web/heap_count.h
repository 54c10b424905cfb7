// A count of the program's allocations and frees (global operator new and delete, which every
// container and the modules use), so that a test can tell that the audio worklet's render
// calls leave the heap alone.
#ifndef TOOLS_WEB_HEAP_COUNT_H
#define TOOLS_WEB_HEAP_COUNT_H

#include <cstdint>

namespace web {

uint64_t heapOperations();

}  // namespace web

#endif
