/* A module's description as the host reads it from the library's XML: the one <Plugin> of a
 * <PluginList> (or a bare <Plugin> root), its id and name, and the pins of its <Audio>, in
 * order. A small reader for this simple, known form: elements, attributes in either quote, the
 * five named entities and numeric character references, declarations and comments skipped. */
#ifndef SEM_DESCRIPTION_H
#define SEM_DESCRIPTION_H

#include <stdbool.h>
#include <stddef.h>

typedef struct {
    char* name;
    int direction;     /* DIR_IN or DIR_OUT */
    int datatype;      /* DT_*: DT_AUDIO for datatype="float" rate="audio" */
    char* defaultText; /* NULL when absent */
    char* metadata;    /* NULL when absent */
    bool minimised;    /* isMinimised="true": an input of the properties panel */
} DescribedPin;

typedef struct {
    char* id;
    char* name;
    DescribedPin* pins;
    int pinCount;
} Description;

/* `bytes` of UTF-8 text, no terminating zero needed. A fault for each thing the host would
 * refuse or warn of (no module, a second module, no id, pin ids out of order, an unknown data
 * type, a default on an output). -> whether a module id was read. */
bool description_read(Description* d, const char* text, size_t bytes);
void description_free(Description* d);

/* The pin's kind in words, for fault lines. */
const char* description_datatype_name(int datatype);

#endif
