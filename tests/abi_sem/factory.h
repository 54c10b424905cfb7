/* A library's factory as the host reaches it: MP_GetFactory, then createInstance2, through
 * the thunk, with what each must store checked on the way. */
#ifndef SEM_FACTORY_H
#define SEM_FACTORY_H

#include <stdint.h>
#include <wchar.h>

#include "library.h"

/* MP_GetFactory: -> the object it stored (one reference), or NULL after a fault. */
void* factory_get(const char* what, const Library* library);
/* createInstance2(id, subType) on an IMpFactory2 pointer: -> the result; *made what it stored
 * (a fault when the two disagree: 0 with an object, anything else with null). */
int32_t factory_create(const char* what, void* factory2, const wchar_t* id, int32_t subType, void** made);
/* The library's module id in UTF-16: free() it. */
wchar_t* factory_module_id(const Library* library);

#endif
