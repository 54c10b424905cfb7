/* The arguments:
 *   --module NAME=LIBRARY   (again for each; made, opened and rendered in this order)
 *   --wire FROM:PIN TO:PIN  a link output to a link input
 *   --pin NAME:PIN=VALUE    as `modhost render --pin` takes it (tests/abi/inputs.h)
 *   --rate HZ (48000)  --block N (64)  --samples N  --out FILE.f32  [--events FILE.jsonl]
 *   --no-ignored-events     leave out the events a module must ignore (in every call's list)
 * The .f32 file holds every audio output of every module, in module then pin order,
 * interleaved, as modhost writes it; the events file is modhost's event log. The one line
 * it prints is "outputs N", the channels of the .f32 file. A library named by several modules
 * is loaded once, as the host loads it. */
#include "render.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "instance.h"
#include "library.h"
#include "tests/abi/render_arguments.h"
#include "tests/abi/report.h"

static int usage(const char* why) {
    fprintf(stderr, "abi_sem_loader render: %s\n", why);
    return 2;
}

static Instance* findModule(Host* host, const char* name, size_t length) {
    for (int i = 0; i < host->count; ++i)
        if (strlen(host->instances[i]->name) == length && strncmp(host->instances[i]->name, name, length) == 0)
            return host->instances[i];
    return NULL;
}

/* "MODULE:PIN" -> the instance and pin index, or false. */
static bool findEnd(Host* host, const char* end, Instance** instance, int* pin) {
    const char* colon = strchr(end, ':');
    if (colon == NULL || (*instance = findModule(host, end, (size_t)(colon - end))) == NULL) return false;
    *pin = instance_pin(*instance, colon + 1);
    return *pin >= 0;
}

static bool setPin(Host* host, const char* assignment) {
    const char* eq = strrchr(assignment, '=');
    char end[256];
    if (eq == NULL || (size_t)(eq - assignment) >= sizeof end) return false;
    snprintf(end, sizeof end, "%.*s", (int)(eq - assignment), assignment);
    Instance* instance = NULL;
    int pin = -1;
    if (!findEnd(host, end, &instance, &pin)) {
        fprintf(stderr, "abi_sem_loader render: no pin '%s'\n", end);
        return false;
    }
    const Pin* p = &instance->pins[pin];
    if (p->declared.direction == DIR_OUT || p->segments == 0) {
        fprintf(stderr, "abi_sem_loader render: pin '%s' takes no value\n", end);
        return false;
    }
    Segment segments[MAX_SEGMENTS];
    char error[200];
    /* A list pin without metadata takes numbers only. */
    const char* list = p->audio ? NULL : p->declared.metadata != NULL ? p->declared.metadata : "";
    const int n = inputs_parse(eq + 1, list, host->rate, p->plan[0].value, segments, error, sizeof error);
    if (n == 0) {
        fprintf(stderr, "abi_sem_loader render: pin '%s': %s\n", end, error);
        return false;
    }
    instance_set_plan(instance, pin, segments, n);
    return true;
}

/* The library of `path`, loaded once. */
static Library* libraryOf(Library* libraries, int* count, const char* path) {
    for (int k = 0; k < *count; ++k)
        if (strcmp(libraries[k].path, path) == 0) return &libraries[k];
    report_library(path);
    Library* l = &libraries[(*count)++];
    return library_load(l, path) ? l : NULL;
}

/* Builds the patch in modhost's order: every module made, then the wires, then the values. */
static bool build(Host* host, const RenderArguments* a, Library* libraries, int* libraryCount) {
    for (int m = 0; m < a->moduleCount; ++m) {
        const char* eq = strchr(a->modules[m], '=');
        if (eq == NULL) return usage("--module takes NAME=LIBRARY") == 0;
        char name[64];
        snprintf(name, sizeof name, "%.*s", (int)(eq - a->modules[m]), a->modules[m]);
        Library* library = libraryOf(libraries, libraryCount, eq + 1);
        if (library == NULL || instance_make(host, name, library) == NULL) return false;
    }
    for (int w = 0; w < a->wireCount; ++w) {
        Instance *from, *to;
        int fromPin, toPin;
        if (!findEnd(host, a->wires[w][0], &from, &fromPin) || !findEnd(host, a->wires[w][1], &to, &toPin) ||
            !instance_wire(from, fromPin, to, toPin)) {
            fprintf(stderr, "abi_sem_loader render: cannot wire '%s' to '%s'\n", a->wires[w][0], a->wires[w][1]);
            return false;
        }
    }
    for (int k = 0; k < a->pinCount; ++k)
        if (!setPin(host, a->pins[k])) return false;
    return true;
}

static bool writeBlock(FILE* out, const Host* host, int32_t count) {
    for (int32_t s = 0; s < count; ++s)
        for (int i = 0; i < host->count; ++i) {
            const Instance* instance = host->instances[i];
            for (int k = 0; k < instance->pinCount; ++k) {
                const Pin* p = &instance->pins[k];
                if (pin_is_audio_output(p) && fwrite(&p->buffer[s], sizeof(float), 1, out) != 1) return false;
            }
        }
    return true;
}

int render_command(int argc, char** argv) {
    RenderArguments a;
    if (!render_arguments_parse(argc, argv, "--no-ignored-events", &a))
        return usage("bad arguments (see the head of tests/abi_sem/render.c)");
    FILE* out = fopen(a.out, "wb");
    FILE* events = a.events != NULL ? fopen(a.events, "wb") : NULL;
    if (out == NULL || (a.events != NULL && events == NULL)) return usage("cannot write the output files");
    Host host;
    host_init(&host, a.rate, a.block, events);
    host.ignoredEvents = a.ignored;
    Library libraries[RENDER_MAX_MODULES];
    int libraryCount = 0;
    bool ok = build(&host, &a, libraries, &libraryCount);
    report_library("render");
    if (ok) printf("outputs %d\n", host_outputs(&host));
    for (long long done = 0; ok && done < a.samples;) {
        const int32_t count = a.samples - done < a.block ? (int32_t)(a.samples - done) : a.block;
        host_render_block(&host, count, 0, false);
        ok = writeBlock(out, &host, count);
        done += count;
    }
    host_end(&host);
    for (int m = 0; m < libraryCount; ++m) library_free(&libraries[m]);
    const bool written = fclose(out) == 0 && ok;
    if (events != NULL && fclose(events) != 0) ok = false;
    if (!written) fprintf(stderr, "abi_sem_loader render: the render stopped\n");
    return report_finish() > 0 ? 1 : written && ok ? 0 : 2;
}
