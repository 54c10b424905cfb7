/*
 * Turns the render command's words into a RenderArguments: defaults first, then one pass over
 * argv, then a check of the whole. The strings are not copied, so argv must outlive the result.
 */
#include "render_arguments.h"

#include <stdlib.h>
#include <string.h>

bool render_arguments_parse(int argc, char** argv, const char* ignoredFlag, RenderArguments* a) {
    memset(a, 0, sizeof *a);
    a->rate = 48000.0f;
    a->block = 64;
    /* -1 marks a length not given: the final check wants 0 or more, so --samples is required,
       while 0 is accepted. */
    a->samples = -1;
    a->ignored = true;
    for (int k = 0; k < argc; ++k) {
        const char* o = argv[k];
        /* An option without its value, past the end of its array or unknown matches no branch
           below and fails the parse in the last else. */
        const bool more = k + 1 < argc;
        if (strcmp(o, ignoredFlag) == 0) a->ignored = false;
        else if (strcmp(o, "--module") == 0 && more && a->moduleCount < RENDER_MAX_MODULES) a->modules[a->moduleCount++] = argv[++k];
        else if (strcmp(o, "--wire") == 0 && k + 2 < argc && a->wireCount < RENDER_MAX_WIRES) {
            a->wires[a->wireCount][0] = argv[++k];
            a->wires[a->wireCount++][1] = argv[++k];
        } else if (strcmp(o, "--pin") == 0 && more && a->pinCount < RENDER_MAX_PINS) a->pins[a->pinCount++] = argv[++k];
        else if (strcmp(o, "--rate") == 0 && more) a->rate = strtof(argv[++k], NULL);
        else if (strcmp(o, "--block") == 0 && more) a->block = atoi(argv[++k]);
        else if (strcmp(o, "--samples") == 0 && more) a->samples = atoll(argv[++k]);
        else if (strcmp(o, "--out") == 0 && more) a->out = argv[++k];
        else if (strcmp(o, "--events") == 0 && more) a->events = argv[++k];
        else return false;
    }
    /* A rate of NaN fails both comparisons and so is refused. */
    return a->moduleCount > 0 && a->out != NULL && a->samples >= 0 && a->block >= 1 && a->block <= 8192 &&
           a->rate >= 1.0f && a->rate <= 768000.0f;
}
