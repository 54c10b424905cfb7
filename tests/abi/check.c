/* `check LIBRARY...`: each library's exports and records, byte by byte, and a short render
 * at its defaults with every call watched. */
#include "check.h"

#include <stdio.h>
#include <string.h>

#include "abi_call.h"
#include "guarded.h"
#include "instance.h"
#include "library.h"
#include "report.h"

/* The count and the names are checked apart, so one library can give both kinds of line. With
   makeModule alone exported there is a count fault of 1 and no name fault; with a third routine
   there is a count fault of 3 and a line naming the extra one. */
static void checkExports(const Library* library) {
    const int count = library_export_count(library);
    if (count != 2) report_fault("%d routines exported, not 2", count);
    for (int k = 0; library_export_name(library, k) != NULL; ++k) {
        const char* name = library_export_name(library, k);
        if (strcmp(name, "makeModule") != 0 && strcmp(name, "getModuleProperties") != 0)
            report_fault("exports '%s'", name);
    }
}

static void checkProperties(const Library* library) {
    ModuleProperties* p = guarded_alloc(sizeof *p, "the module-properties record");
    memset(p, 0xA5, sizeof *p);
    int32_t r = (int32_t)ABI_CALL("getModuleProperties(0)", library->getModuleProperties, 0, abi_word(p));
    guarded_check_all("getModuleProperties(0)");
    if (r != 1) report_fault("getModuleProperties(0) returned %d, not 1", (int)r);
    if (p->name == NULL || p->id == NULL || p->about == NULL)
        report_fault("getModuleProperties(0) left a text at offset 0, 4 or 8 unset");
    else if (p->name[0] == '\0' || p->id[0] == '\0')
        report_fault("getModuleProperties(0) gave an empty name or id");
    /* Both fields still hold the four fill bytes from the memset if the library left them alone,
       and four bytes of 0xA5 read as 0xA5A5A5A5 once cast to unsigned. */
    if ((uint32_t)p->moduleFlags != 0xA5A5A5A5u || (uint32_t)p->guiFlags != 0xA5A5A5A5u)
        report_fault("getModuleProperties(0) wrote offset 12 or 16, which are the host's");
    if (p->interfaceVersion != ABI_INTERFACE_2240 && p->interfaceVersion != ABI_INTERFACE_2230)
        report_fault("getModuleProperties(0): interface version %d at offset 20, not 2240 or 2230", (int)p->interfaceVersion);
    /* Index 0 is the one accepted above; these stand for the next indices, a negative one and a
       far one. */
    static const int32_t refused[] = {1, 2, -1, 1000};
    for (size_t k = 0; k < sizeof refused / sizeof *refused; ++k) {
        char what[64];
        snprintf(what, sizeof what, "getModuleProperties(%d)", (int)refused[k]);
        /* The fill is renewed for each index, so that bytes written at one refusal are not counted
           against the next. */
        memset(p, 0x5A, sizeof *p);
        r = (int32_t)ABI_CALL(what, library->getModuleProperties, (uint32_t)refused[k], abi_word(p));
        guarded_check_all(what);
        if (r != 0) report_fault("%s returned %d, not 0", what, (int)r);
        const unsigned char* b = (const unsigned char*)p;
        /* A refused call must leave the whole record alone. The first changed byte is reported and
           the loop stops there, which keeps it to one line per index. */
        for (size_t i = 0; i < sizeof *p; ++i)
            if (b[i] != 0x5A) {
                report_fault("%s wrote byte %d of the record", what, (int)i);
                break;
            }
    }
    guarded_free(p);
}

static void checkRefusals(const Library* library) {
    /* Pairs of index and type. The first three have a known type with an index other than 0, the
       last four have index 0 with a type that is neither 1 nor 2, so each pair has one thing to be
       refused for. */
    static const int32_t refused[][2] = {{1, 1}, {1, 2}, {-1, 1}, {0, 0}, {0, 3}, {0, -1}, {0, 4}};
    for (size_t k = 0; k < sizeof refused / sizeof *refused; ++k) {
        char what[64];
        snprintf(what, sizeof what, "makeModule(%d, %d)", (int)refused[k][0], (int)refused[k][1]);
        /* No host is active at this point in check_library, so a request made through the callback
           here is answered with 0. */
        const uint32_t r = ABI_CALL(what, library->makeModule, (uint32_t)refused[k][0], (uint32_t)refused[k][1],
                                    abi_callback(host_callback()), 0);
        guarded_check_all(what);
        if (r != 0) report_fault("%s did not return null", what);
    }
}

static void checkCode(const Library* library, const char* field, const void* address) {
    if (!library_holds_code(library, address))
        report_fault("%s (%p) is no code address in the library", field, address);
}

/* Works on the copy that instance_make took as soon as makeModule returned, so nothing the module
   does to its record later can alter what is judged here. */
static void checkAudioBytes(const Instance* instance) {
    const AudioRecord* r = &instance->recordAsMade;
    if (r->magic != ABI_AUDIO_MAGIC) report_fault("audio record: magic 0x%08X", (unsigned)r->magic);
    if (r->version != ABI_RECORD_VERSION) report_fault("audio record: version %d", (int)r->version);
    /* instance_make passes the instance's own address as the last argument of makeModule, which is
       why that address is expected back. */
    if (r->reserved != instance) report_fault("audio record: offset 8 holds %p, not the reserved pointer %p", r->reserved, (void*)instance);
    if (r->object == NULL) report_fault("audio record: no object at offset 12");
    if (r->user != 0) report_fault("audio record: user field %d, not 0", (int)r->user);
    checkCode(instance->library, "audio record: the dispatcher at offset 20", r->dispatcher);
    checkCode(instance->library, "audio record: the process routine at offset 24", r->process);
    checkCode(instance->library, "audio record: the event handler at offset 28", r->eventHandler);
    if (!guarded_all_zero(r->zero, sizeof r->zero)) report_fault("audio record: bytes 32 to 47 are not zero");
}

/* The answer is read as the address of four 32-bit words. The third must be the address of the
   record's process field, not of the routine stored there: for a record at 0x00A01000 it is
   0x00A01018, 24 bytes further on. */
static void checkDebugQuery(Instance* instance) {
    const int32_t* a = (const int32_t*)(intptr_t)instance_dispatch(instance, "debug query (opcode 13)", OP_DEBUG_QUERY,
                                                                   0, 0, NULL, 0.0f, false);
    const int32_t at24 = (int32_t)(intptr_t)&instance->record->process;
    if (a == NULL)
        report_fault("debug query (opcode 13) answered null");
    else if (a[0] != 1 || a[1] != 4 || a[2] != at24 || a[3] != 0)
        report_fault("debug query (opcode 13) answered {%d, %d, 0x%08X, %d}, not {1, 4, 0x%08X, 0}", (int)a[0],
                     (int)a[1], (unsigned)a[2], (int)a[3], (unsigned)at24);
}

/* Every audio input from its default to noise at clock 100, inside the second block, so that
 * a status event splits a block; lists stay at their defaults. Blocks of 64, 64, 64 and 40. */
static void renderAtDefaults(Host* host, Instance* instance) {
    for (int k = 0; k < instance->pinCount; ++k) {
        const Pin* p = &instance->pins[k];
        /* List pins have no buffer, so this one test passes over them as well as over unusable
           pins, outputs and parameter pins. */
        if (p->buffer == NULL || p->declared.direction != DIR_IN) continue;
        /* The first segment is kept and covers clocks 0 to 99. The second block spans clocks 64 to
           127, so the change falls on its sample 36 and, with no other events, process is called
           for (0, 36) and then (36, 28). The seed k + 1 gives each pin its own noise. */
        const Segment plan[2] = {p->plan[0], {.start = 100, .streaming = true, .amplitude = 0.1, .seed = (uint64_t)k + 1}};
        instance_set_plan(instance, k, plan, 2);
    }
    static const int32_t blocks[] = {64, 64, 64, 40};
    for (size_t b = 0; b < sizeof blocks / sizeof *blocks; ++b) host_render_block(host, blocks[b], true);
}

static void checkAudioRecord(Library* library) {
    Host host;
    /* The block size of 64 is also the length of the pin buffers, so no block rendered on this
       host may be longer. */
    host_init(&host, 48000.0f, 64, NULL);
    Instance* instance = instance_make(&host, "module", library);
    if (instance != NULL) {
        checkAudioBytes(instance);
        checkDebugQuery(instance);
        if (instance_prepare(instance)) {
            instance_open(instance);
            renderAtDefaults(&host, instance);
        }
        /* Done even when preparing failed. host_end skips instances that are already closed and
           then only frees them. */
        instance_close(instance);
    }
    host_end(&host);
}

static void checkGuiRecord(const Library* library) {
    /* Only its address matters: a value the library can have got from nowhere but the reserved
       argument. */
    static int marker;
    const GuiRecord* g = (const GuiRecord*)(uintptr_t)ABI_CALL("makeModule(0, 2)", library->makeModule, 0, ABI_TYPE_GUI,
                                                              abi_callback(host_callback()), abi_word(&marker));
    guarded_check_all("makeModule(0, 2)");
    if (g == NULL) {
        report_fault("makeModule(0, 2) returned null");
        return;
    }
    if (g->magic != ABI_GUI_MAGIC) report_fault("GUI record: magic 0x%08X", (unsigned)g->magic);
    if (g->version != ABI_RECORD_VERSION) report_fault("GUI record: version %d", (int)g->version);
    checkCode(library, "GUI record: the dispatcher at offset 8", g->dispatcher);
    if (g->reserved != &marker) report_fault("GUI record: offset 12 holds %p, not the reserved pointer %p", g->reserved, (void*)&marker);
    if (g->object == NULL) report_fault("GUI record: no object at offset 16");
    if (g->user != 0) report_fault("GUI record: user field %d, not 0", (int)g->user);
    if (!guarded_all_zero(g->zero, sizeof g->zero)) report_fault("GUI record: bytes 24 to 39 are not zero");
    /* The close call below goes through this address, so it is left out when the address is not
       code in the library. */
    if (!library_holds_code(library, g->dispatcher)) return;
    const int32_t r = (int32_t)ABI_CALL("GUI opcode 1 (close)", g->dispatcher, abi_word(g), GUI_OP_CLOSE, 0, 0, 0,
                                        abi_float(0.0f));
    guarded_check_all("GUI opcode 1 (close)");
    if (r != 1) report_fault("GUI opcode 1 (close) returned %d, not 1", (int)r);
}

/* Loading is the only step that stops the others; after it, each check runs whatever the earlier
   ones found. The audio check ends its host before the GUI check starts, so requests for the GUI
   object find no active host. The fault count is read last, and "ok" needs it to be zero. */
void check_library(const char* path) {
    report_library(path);
    Library library;
    if (library_load(&library, path)) {
        checkExports(&library);
        checkProperties(&library);
        checkRefusals(&library);
        checkAudioRecord(&library);
        checkGuiRecord(&library);
    }
    library_free(&library);
    if (report_library_faults() == 0) printf("ok %s\n", path);
}
