/* The arguments of either loader's `render` command (see the head of its render.c). */
#ifndef ABI_RENDER_ARGUMENTS_H
#define ABI_RENDER_ARGUMENTS_H

#include <stdbool.h>
#include <stdint.h>

enum { RENDER_MAX_MODULES = 8, RENDER_MAX_WIRES = 16, RENDER_MAX_PINS = 256 };

typedef struct {
    const char* modules[RENDER_MAX_MODULES]; /* NAME=LIBRARY */
    int moduleCount;
    const char* wires[RENDER_MAX_WIRES][2];
    int wireCount;
    const char* pins[RENDER_MAX_PINS];       /* NAME:PIN=VALUE */
    int pinCount;
    float rate;
    int32_t block;
    long long samples;
    const char* out;
    const char* events;
    bool ignored; /* the calls or events a module must ignore, made in every block */
} RenderArguments;

/* `ignoredFlag` is the option that leaves out what a module must ignore. -> false for bad
 * arguments (none of the modules, output or length given, a rate or block out of range). */
bool render_arguments_parse(int argc, char** argv, const char* ignoredFlag, RenderArguments* a);

#endif
