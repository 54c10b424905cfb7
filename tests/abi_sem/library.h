/* A module library as the host loads it: copied first into a folder holding nothing else (so
 * that a DLL it needs beside it, such as a compiler's runtime, is not found there), loaded with
 * the system loader searching that folder and the system's only, its one export found with
 * GetProcAddress and its description read from the resource GMPXML 1. */
#ifndef SEM_LIBRARY_H
#define SEM_LIBRARY_H

#include <stdbool.h>
#include <stddef.h>
#include <windows.h>

#include "description.h"
#include "sem_records.h"

typedef struct {
    const char* path;     /* as given */
    char copy[MAX_PATH];  /* the file loaded */
    char folder[MAX_PATH];
    HMODULE handle;
    CodeAddress getFactory;
    Description description;
} Library;

/* Loads it, checks its headers and exports and reads its description; a fault for each thing
 * missing or wrong. -> whether it can be used (loaded, MP_GetFactory found, a description with
 * a module id read). */
bool library_load(Library* library, const char* path);
void library_free(Library* library);

#endif
