/*
 * Writes one event as a single-line JSON object with its keys in a fixed order, quoting names
 * through logText.
 */
#include "event_log.h"

static void logText(FILE* f, const char* s) {
    fputc('"', f);
    for (; *s != '\0'; ++s) {
        if (*s == '"' || *s == '\\') fputc('\\', f);
        fputc(*s, f);
    }
    fputc('"', f);
}

void event_log_line(FILE* f, int64_t t, const char* module, const char* event, const char* pin, int status) {
    fprintf(f, "{\"t\":%lld,\"module\":", (long long)t);
    logText(f, module);
    /* The event goes in unescaped, so it must contain no quote or backslash. */
    fprintf(f, ",\"event\":\"%s\"", event);
    if (pin != NULL) {
        fputs(",\"pin\":", f);
        logText(f, pin);
        fprintf(f, ",\"status\":%d", status);
    }
    fputs("}\n", f);
}
