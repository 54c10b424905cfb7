/*
 * Asks a library for its factory and has that factory make objects. Each result slot is filled
 * with a marker first, so a call that stores nothing is told from one that stores null. Slots and
 * the id lie in guarded memory, which is checked after the call and before anything is freed.
 * createProcessor in instance.c calls factory_get, then passes the id from factory_module_id to
 * factory_create.
 */
#include "factory.h"

#include <stdlib.h>

#include "sem_call.h"
#include "tests/abi/guarded.h"
#include "tests/abi/report.h"

static void* const kGarbage = (void*)(uintptr_t)0xBAADF00DBAADF00Dull;

void* factory_get(const char* what, const Library* library) {
    void** slot = guarded_alloc(sizeof *slot, "MP_GetFactory's result slot");
    *slot = kGarbage;
    const int32_t r = (int32_t)SEM_CALL(what, library->getFactory, MXCSR_PLAIN, sem_ptr(slot));
    guarded_check_all(what);
    void* factory = *slot;
    guarded_free(slot);
    if (r != MP_OK || factory == NULL || factory == kGarbage) {
        report_fault("%s answered %d and stored %p", what, (int)r, factory);
        return NULL;
    }
    return factory;
}

int32_t factory_create(const char* what, void* factory2, const wchar_t* id, int32_t subType, void** made) {
    /* The id, zero-terminated, and the result slot are guarded. */
    const size_t units = wcslen(id) + 1;
    wchar_t* text = guarded_alloc(units * sizeof(wchar_t), "the id createInstance2 is asked for");
    wmemcpy(text, id, units);
    void** slot = guarded_alloc(sizeof *slot, "createInstance2's result slot");
    *slot = kGarbage;
    const int32_t r = (int32_t)SEM_CALL(what, slot_of(factory2, SLOT_CREATE_INSTANCE2), MXCSR_PLAIN, sem_ptr(factory2),
                                        sem_ptr(text), sem_int(subType), sem_ptr(slot));
    guarded_check_all(what);
    *made = *slot;
    if (wmemcmp(text, id, units) != 0) report_fault("%s wrote into the id it was given", what);
    if (r == MP_OK && (*made == NULL || *made == kGarbage)) report_fault("%s answered 0 and stored %p", what, *made);
    if (r != MP_OK && *made != NULL) report_fault("%s answered %d but did not store null", what, (int)r);
    /* After a failure the caller gets null whatever was stored, so the marker does not leak out as
       an object. */
    if (r != MP_OK) *made = NULL;
    guarded_free(slot);
    guarded_free(text);
    return r;
}

wchar_t* factory_module_id(const Library* library) {
    const char* id = library->description.id;
    const int units = MultiByteToWideChar(CP_UTF8, 0, id, -1, NULL, 0);
    /* The count includes the terminating zero; if the conversion fails, one zeroed unit remains as
       an empty string. */
    wchar_t* id16 = calloc((size_t)(units > 0 ? units : 1), sizeof(wchar_t));
    if (id16 == NULL) exit(2);
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, id, -1, id16, units);
    return id16;
}
