/* Memory the loader hands a module (audio buffers, the records it fills or reads), with a
 * guard zone before and after that holds a known NaN pattern. */
#ifndef ABI_GUARDED_H
#define ABI_GUARDED_H

#include <stdbool.h>
#include <stddef.h>

/* Zeroed, 16-byte aligned; `label` names it in a fault line. Exits on exhausted memory. */
void* guarded_alloc(size_t bytes, const char* label);
void guarded_free(void* p);
/* Whether a record handed to a module came back all zero. */
bool guarded_all_zero(const void* p, size_t bytes);
/* A fault for every guard zone written since the last check, naming the call `after`; the
 * zone is then restored, so that one stray write is reported once. -> whether all held. */
int guarded_check_all(const char* after);
/* The check against planted writes (before, past and inside a buffer): a fault for each it
 * gets wrong. */
void guarded_selftest(void);

#endif
