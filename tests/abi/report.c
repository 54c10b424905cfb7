/*
 * Prints faults to standard output under one current library, held in file-wide state, and caps
 * the lines a library may take. Changing library or finishing first prints the overflow: 43 faults
 * give 40 lines and "3 more". A run that skips report_finish loses that last count.
 */
#include "report.h"

#include <stdarg.h>
#include <stdio.h>

enum { LINES_PER_LIBRARY = 40 };

static const char* library = "";
static int total = 0;
static int ofLibrary = 0;
static int silenced = -1; /* -1: off */

static void flushSuppressed(void) {
    if (ofLibrary > LINES_PER_LIBRARY)
        printf("FAIL %s: ... and %d more faults\n", library, ofLibrary - LINES_PER_LIBRARY);
}

void report_library(const char* name) {
    flushSuppressed();
    library = name;
    ofLibrary = 0;
}

/* Either call discards the count so far, so read report_silenced before switching off. */
void report_silence(int on) { silenced = on ? 0 : -1; }
int report_silenced(void) { return silenced < 0 ? 0 : silenced; }

void report_fault(const char* format, ...) {
    if (silenced >= 0) {
        ++silenced;
        return;
    }
    ++total;
    if (++ofLibrary > LINES_PER_LIBRARY) return;
    printf("FAIL %s: ", library);
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

int report_library_faults(void) { return ofLibrary; }

int report_finish(void) {
    flushSuppressed();
    ofLibrary = 0;
    return total;
}
