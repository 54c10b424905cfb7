/* `check LIBRARY...`: each library's file, export and description, its factory and the
 * interfaces of its objects, its objects' lives (released unopened; called before open), a
 * render at its defaults with events inside blocks, a block in two calls and bad input, every
 * call watched. */
#include "check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "factory.h"
#include "instance.h"
#include "library.h"
#include "tests/abi/report.h"
#include "unknown.h"

enum { CHECK_RATE = 48000, CHECK_BLOCK = 64 };

static bool same(const void* a, const void* b) { return a == b; }

/* The factory: IMpFactory2 first; IMpFactory and IMpUnknown the same object; the interfaces it
 * has not refused; createInstance2 refusing every other id and subtype. */
static void checkFactory(const Library* library) {
    void* object = factory_get("MP_GetFactory", library);
    if (object == NULL) return;
    void *factory2 = NULL, *factory = NULL, *unknownOfObject = NULL, *unknownOfFactory2 = NULL;
    if (unknown_query("the factory's queryInterface(IMpFactory2)", object, &IID_FACTORY2, &factory2) != MP_OK) {
        report_fault("the factory is no IMpFactory2");
        unknown_release("the factory's release", object);
        return;
    }
    unknown_query("the factory's queryInterface(IMpFactory)", factory2, &IID_FACTORY, &factory);
    unknown_query("the factory's queryInterface(IMpUnknown)", object, &IID_UNKNOWN, &unknownOfObject);
    unknown_query("IMpFactory2's queryInterface(IMpUnknown)", factory2, &IID_UNKNOWN, &unknownOfFactory2);
    if (factory == NULL) report_fault("the factory is no IMpFactory");
    else if (!same(factory, factory2)) report_fault("IMpFactory (%p) and IMpFactory2 (%p) differ", factory, factory2);
    if (!same(unknownOfObject, object) || !same(unknownOfFactory2, object))
        report_fault("the factory's IMpUnknown differs by the interface asked (%p, %p) or from what MP_GetFactory stored (%p)",
                     unknownOfObject, unknownOfFactory2, object);
    static const MpGuid* const refused[] = {&IID_PLUGIN2, &IID_HOST, &IID_GMPI_HOST, &IID_USER_INTERFACE2, &IID_NONE};
    unknown_refused("the factory", factory2, refused, (int)(sizeof refused / sizeof *refused));

    /* Ids near the module's and every other subtype. */
    wchar_t* id = factory_module_id(library);
    const size_t n = wcslen(id);
    wchar_t* nearIds[5];
    for (int k = 0; k < 5; ++k) nearIds[k] = calloc(n + 2, sizeof(wchar_t));
    wcscpy(nearIds[1], L"x");
    if (n > 0) wmemcpy(nearIds[2], id, n - 1);  /* one character short */
    wcscpy(nearIds[3], id);
    nearIds[3][n] = L'x';                       /* one character more */
    wcscpy(nearIds[4], id);
    if (n > 0) nearIds[4][0] = nearIds[4][0] ^ 0x20;  /* another case */
    char what[200];
    for (int k = 0; k < 5; ++k) {
        snprintf(what, sizeof what, "createInstance2(\"%ls\", 0) for an unknown id", nearIds[k]);
        void* made = NULL;
        const int32_t r = factory_create(what, factory2, nearIds[k], SUBTYPE_AUDIO, &made);
        if (r != MP_NOSUPPORT) report_fault("%s answered %d, not -2", what, (int)r);
        if (made != NULL) unknown_release(what, made);
        free(nearIds[k]);
    }
    static const int32_t subtypes[] = {SUBTYPE_GUI, SUBTYPE_GUI2, SUBTYPE_UNUSED, SUBTYPE_CONTROLLER, -1, 5, 1000};
    for (size_t k = 0; k < sizeof subtypes / sizeof *subtypes; ++k) {
        snprintf(what, sizeof what, "createInstance2(the module's id, %d) for a subtype it has no object for", (int)subtypes[k]);
        void* made = NULL;
        const int32_t r = factory_create(what, factory2, id, subtypes[k], &made);
        if (r != MP_NOSUPPORT) report_fault("%s answered %d, not -2", what, (int)r);
        if (made != NULL) unknown_release(what, made);
    }
    free(id);
    void* const held[] = {unknownOfFactory2, unknownOfObject, factory, factory2, object};
    for (size_t k = 0; k < sizeof held / sizeof *held; ++k)
        if (held[k] != NULL) unknown_release("the factory's release", held[k]);
}

/* The processor's interfaces: IMpUnknown one pointer whatever is asked, the others refused;
 * every reference given out taken back without destroying it. */
static void checkProcessorInterfaces(Instance* instance) {
    void *unknown = NULL, *again = NULL;
    unknown_query("IMpPlugin2's queryInterface(IMpUnknown)", instance->plugin, &IID_UNKNOWN, &unknown);
    if (unknown != NULL) unknown_query("IMpUnknown's queryInterface(IMpUnknown)", unknown, &IID_UNKNOWN, &again);
    if (unknown == NULL || !same(unknown, again)) report_fault("the processor's IMpUnknown is not one pointer");
    static const MpGuid* const refused[] = {&IID_FACTORY, &IID_FACTORY2, &IID_HOST, &IID_GMPI_HOST,
                                            &IID_USER_INTERFACE2, &IID_CONTROLLER, &IID_NONE};
    unknown_refused("the processor", instance->plugin, refused, (int)(sizeof refused / sizeof *refused));
    unknown_add_ref("the processor's addRef", instance->plugin);  /* its answer is informative only */
    void* const held[] = {again, unknown, instance->plugin};
    for (size_t k = 0; k < sizeof held / sizeof *held; ++k)
        if (held[k] != NULL && unknown_release("the processor's release", held[k]) == 0)
            report_fault("the processor's release answered 0 while the host still holds a reference");
}

/* Released without open; called before open (and still able to run after). */
static void checkLives(Library* library) {
    Host host;
    host_init(&host, CHECK_RATE, CHECK_BLOCK, NULL);
    Instance* unopened = instance_make(&host, "released unopened", library);
    if (unopened != NULL) {
        checkProcessorInterfaces(unopened);
        instance_release(unopened);
    }
    Instance* early = instance_make(&host, "called before open", library);
    if (early != NULL) {
        instance_process_early(early, CHECK_BLOCK);
        instance_open(early);
        for (int b = 0; b < 2; ++b) host_render_block(&host, CHECK_BLOCK, 0, false);
    }
    host_end(&host);
}

/* Every audio input from its default to noise at clock 100, inside the second block, and every
 * list input sent its value again at clock 150, inside the third, which is rendered in two
 * calls (20 and 44 samples); the fourth block's list holds events at times outside the call;
 * the last block is short. Each call's list also holds events the module must ignore. */
static void renderAtDefaults(Library* library) {
    Host host;
    host_init(&host, CHECK_RATE, CHECK_BLOCK, NULL);
    host.ignoredEvents = true;
    Instance* instance = instance_make(&host, "module", library);
    if (instance != NULL) {
        instance_open(instance);
        instance_refused_buffers(instance);
        for (int k = 0; k < instance->pinCount; ++k) {
            const Pin* p = &instance->pins[k];
            if (p->declared.direction != DIR_IN || p->segments == 0) continue;
            const Segment change = p->audio ? (Segment){.start = 100, .streaming = true, .amplitude = 0.1, .seed = (uint64_t)k + 1}
                                            : (Segment){.start = 150, .value = p->plan[0].value};
            const Segment plan[2] = {p->plan[0], change};
            instance_set_plan(instance, k, plan, 2);
        }
        static const struct { int32_t count, split; bool outside; } blocks[] = {
            {64, 0, false}, {64, 0, false}, {64, 20, false}, {64, 0, true}, {40, 0, false}};
        for (size_t b = 0; b < sizeof blocks / sizeof *blocks; ++b)
            host_render_block(&host, blocks[b].count, blocks[b].split, blocks[b].outside);
    }
    host_end(&host);
}

void check_library(const char* path) {
    report_library(path);
    Library library;
    if (library_load(&library, path)) {
        checkFactory(&library);
        checkLives(&library);
        renderAtDefaults(&library);
    }
    library_free(&library);
    if (report_library_faults() == 0) printf("ok %s\n", path);
}
