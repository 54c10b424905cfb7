/*
 * Keeps a linked list of audio buffers, each with room for a copy of its content. watched_snapshot
 * fills the copies, the module is called, and watched_compare sets the buffers against them, so a
 * snapshot must come before each comparison. The buffers stay their maker's: one must be removed
 * here before it is freed.
 */
#include "watched.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "report.h"

typedef struct Watched {
    struct Watched* next;
    float* buffer;
    float* before;
    int32_t frames;
    const void* owner;
    bool output;
    char label[160];
} Watched;

static Watched* watched = NULL;

void watched_add(float* buffer, int32_t frames, const void* owner, const char* label, bool output) {
    Watched* w = calloc(1, sizeof *w);
    if (w == NULL || (w->before = malloc((size_t)frames * sizeof(float))) == NULL) {
        fprintf(stderr, "loader: out of memory\n");
        exit(2);
    }
    w->buffer = buffer;
    w->frames = frames;
    w->owner = owner;
    w->output = output;
    snprintf(w->label, sizeof w->label, "%s", label);
    w->next = watched;
    watched = w;
}

void watched_remove(const float* buffer) {
    /* `link` points at the pointer that leads to the record, so the head of the list needs no case
       of its own. A buffer not listed changes nothing. */
    for (Watched** link = &watched; *link != NULL; link = &(*link)->next) {
        Watched* w = *link;
        if (w->buffer != buffer) continue;
        *link = w->next;
        free(w->before);
        free(w);
        return;
    }
}

void watched_snapshot(void) {
    for (Watched* w = watched; w != NULL; w = w->next) memcpy(w->before, w->buffer, (size_t)w->frames * sizeof(float));
}

void watched_compare(const char* what, const void* caller, int32_t from, int32_t count) {
    for (Watched* w = watched; w != NULL; w = w->next) {
        const bool own = w->owner == caller && w->output;
        for (int32_t s = 0; s < w->frames; ++s) {
            /* With from 20 and count 44, samples 20 to 63 may change. */
            if (own && s >= from && s < from + count) continue;
            /* Compares bits, not values: an unchanged NaN counts as equal, and 0.0 turned into
               -0.0 as a change. */
            if (memcmp(&w->buffer[s], &w->before[s], sizeof(float)) == 0) continue;
            report_fault("%s wrote sample %d of %s%s", what, (int)s, w->label,
                         own ? ", outside the call's samples" : !w->output ? ", an input" : "");
            /* The first changed sample stands for the buffer, giving one fault for each buffer and
               call. */
            break;
        }
    }
}
