/* A module library loaded with LoadLibrary and read with GetProcAddress only. */
#ifndef ABI_LIBRARY_H
#define ABI_LIBRARY_H

#include <stdbool.h>
#include <windows.h>

#include "abi_records.h"

typedef struct {
    const char* path;
    HMODULE handle;
    CodeAddress makeModule;
    CodeAddress getModuleProperties;
} Library;

/* Loads it and finds both exports; a fault for what is missing. -> whether it can be used. */
bool library_load(Library* library, const char* path);
void library_free(Library* library);
/* Whether `address` is executable code inside the library's own image. */
bool library_holds_code(const Library* library, const void* address);
/* The routines the library's export directory lists (by name or by ordinal only), and their
 * names one at a time (index from 0; NULL past the last name). */
int library_export_count(const Library* library);
const char* library_export_name(const Library* library, int index);

#endif
