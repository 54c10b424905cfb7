/*
 * Makes a module object's three base calls through the thunk and reports answers that break the
 * interface's rules. Each call takes its code address from the object's own table, passes the
 * object as first argument and is followed by a check of the guarded blocks. The refusal check
 * builds on the query and the release.
 */
#include "unknown.h"

#include <stdio.h>

#include "sem_call.h"
#include "tests/abi/guarded.h"
#include "tests/abi/report.h"

/* Non-null, so a slot the call left untouched can be told from one where it stored null. */
static void* const kGarbage = (void*)(uintptr_t)0xBAADF00DBAADF00Dull;

int32_t unknown_query(const char* what, void* object, const MpGuid* iid, void** ret) {
    /* The identifier and the slot the pointer goes into are guarded: the call may read the
     * one and write the other, nothing around them. */
    MpGuid* guid = guarded_alloc(sizeof *guid, "an interface identifier");
    void** slot = guarded_alloc(sizeof *slot, "queryInterface's result slot");
    *guid = *iid;
    *slot = kGarbage;
    const int32_t r = (int32_t)SEM_CALL(what, slot_of(object, SLOT_QUERY_INTERFACE), MXCSR_PLAIN, sem_ptr(object),
                                        sem_ptr(guid), sem_ptr(slot));
    guarded_check_all(what);
    *ret = *slot;
    /* A write inside the identifier's own 16 bytes touches nothing around them, so the bytes are
       compared with the caller's copy. */
    if (memcmp(guid, iid, sizeof *iid) != 0) report_fault("%s wrote into the identifier it was given", what);
    if (r == MP_OK && *ret == NULL) report_fault("%s answered 0 but stored null", what);
    if (r == MP_OK && *ret == kGarbage) report_fault("%s answered 0 but stored nothing", what);
    if (r != MP_OK && *ret != NULL) report_fault("%s answered %d but did not store null", what, (int)r);
    if (r != MP_OK && r != MP_NOSUPPORT) report_fault("%s answered %d, neither 0 nor -2", what, (int)r);
    /* Whatever a failed call left in the slot, the caller gets null, so unknown_refused releases
       only a pointer that came with 0. */
    if (r != MP_OK) *ret = NULL;
    guarded_free(slot);
    guarded_free(guid);
    return r;
}

void unknown_refused(const char* what, void* object, const MpGuid* const* iids, int count) {
    char text[160];
    for (int k = 0; k < count; ++k) {
        /* Only the first field is printed: IID_FACTORY2 shows as {91C3D2EE-...}. */
        snprintf(text, sizeof text, "%s: queryInterface({%08lX-...})", what, (unsigned long)iids[k]->data1);
        void* got = NULL;
        const int32_t r = unknown_query(text, object, iids[k], &got);
        if (r != MP_NOSUPPORT) report_fault("%s answered %d, not -2", text, (int)r);
        /* Given out anyway: its reference goes back. */
        if (got != NULL) unknown_release(text, got);
    }
}

int32_t unknown_add_ref(const char* what, void* object) {
    const int32_t r = (int32_t)SEM_CALL(what, slot_of(object, SLOT_ADD_REF), MXCSR_PLAIN, sem_ptr(object));
    guarded_check_all(what);
    return r;
}

int32_t unknown_release(const char* what, void* object) {
    const int32_t r = (int32_t)SEM_CALL(what, slot_of(object, SLOT_RELEASE), MXCSR_PLAIN, sem_ptr(object));
    guarded_check_all(what);
    /* Zero is accepted: it is the count once the last reference is gone. */
    if (r < 0) report_fault("%s answered %d, a count below 0", what, (int)r);
    return r;
}
