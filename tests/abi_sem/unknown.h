/* IMpUnknown's three calls on a module's object, through the thunk, with the interface's rules
 * checked on the way: queryInterface answers 0 and stores a pointer, or -2 and stores null. */
#ifndef SEM_UNKNOWN_H
#define SEM_UNKNOWN_H

#include <stdint.h>

#include "sem_records.h"

/* -> the result; *ret holds what the call stored (a slot of garbage before it). A fault when
 * the result and what it stored disagree, or when the result is neither 0 nor -2. */
int32_t unknown_query(const char* what, void* object, const MpGuid* iid, void** ret);
/* Each of `iids` must be refused: -2 and null. */
void unknown_refused(const char* what, void* object, const MpGuid* const* iids, int count);
int32_t unknown_add_ref(const char* what, void* object);
int32_t unknown_release(const char* what, void* object);

#endif
