/* The audio buffers the loader hands modules, watched across each call into a module: a call
 * may write the samples it renders of its own outputs, nothing else of any buffer (an input,
 * another module's buffer, its outputs outside those samples). */
#ifndef ABI_WATCHED_H
#define ABI_WATCHED_H

#include <stdbool.h>
#include <stdint.h>

/* `frames` floats at `buffer`, of module `owner`; `label` names it in a fault line ("the buffer
 * of MODULE:PIN"); `output`: the owner's to write. */
void watched_add(float* buffer, int32_t frames, const void* owner, const char* label, bool output);
void watched_remove(const float* buffer);
/* Before a call: every buffer's content. */
void watched_snapshot(void);
/* After call `what`: a fault for each buffer changed but samples [from, from + count) of the
 * outputs of `caller` (NULL: none may change). */
void watched_compare(const char* what, const void* caller, int32_t from, int32_t count);

#endif
