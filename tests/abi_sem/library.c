/*
 * Copies a module file into a newly made folder, loads that copy through the Windows loader and
 * inspects the mapped image in place. library_load runs the steps in order: folder, copy, load,
 * header and export checks, entry point, description. Failures up to the load end it at once,
 * while the later checks report their faults and carry on, so one run can show several. The
 * Library record holds what each step obtained, and library_free undoes it from there.
 */
#include "library.h"

#include <stdio.h>
#include <string.h>

#include "sem_call.h"
#include "tests/abi/report.h"

/* A fresh folder in the current one, its name unused so far. */
static bool makeLoneFolder(char* folder, size_t size) {
    /* The counter lives for the whole process, so no name is tried twice by it, and the process id
       keeps loaders running side by side apart. CreateDirectoryA fails on an existing name, so a
       leftover folder costs one try and is never reused. */
    static unsigned next = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        snprintf(folder, size, "lone-%lu-%u", (unsigned long)GetCurrentProcessId(), next++);
        if (CreateDirectoryA(folder, NULL)) return true;
    }
    return false;
}

static const IMAGE_NT_HEADERS64* headersOf(HMODULE handle) {
    const unsigned char* base = (const unsigned char*)handle;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    /* A module handle is the address the image is mapped at, and e_lfanew is the offset of the NT
       headers from there. */
    return (const IMAGE_NT_HEADERS64*)(base + dos->e_lfanew);
}

static void checkHeaders(const Library* library) {
    const IMAGE_NT_HEADERS64* nt = headersOf(library->handle);
    if (nt->FileHeader.Machine != IMAGE_FILE_MACHINE_AMD64)
        report_fault("machine 0x%04X, not 0x8664 (x64)", nt->FileHeader.Machine);
    if (nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        report_fault("optional header magic 0x%04X, not 0x020B (PE32+)", nt->OptionalHeader.Magic);
    if ((nt->FileHeader.Characteristics & IMAGE_FILE_DLL) == 0) report_fault("the file is no DLL");
}

/* Exactly one routine exported, by the plain name MP_GetFactory. */
static void checkExports(const Library* library) {
    const unsigned char* base = (const unsigned char*)library->handle;
    const IMAGE_DATA_DIRECTORY* dir = &headersOf(library->handle)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir->VirtualAddress == 0 || dir->Size == 0) {
        report_fault("no export directory");
        return;
    }
    /* The image is mapped by the loader, so a relative virtual address is simply added to the
       base, with no translation through the section table. */
    const IMAGE_EXPORT_DIRECTORY* exports = (const IMAGE_EXPORT_DIRECTORY*)(base + dir->VirtualAddress);
    if (exports->NumberOfFunctions != 1) report_fault("%lu routines exported, not 1", (unsigned long)exports->NumberOfFunctions);
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    /* Names are counted apart from routines: an export by ordinal alone adds to NumberOfFunctions
       but not here. With MP_GetFactory and one other named export, both the count and the other
       name are reported. */
    for (DWORD k = 0; k < exports->NumberOfNames; ++k)
        if (strcmp((const char*)(base + names[k]), "MP_GetFactory") != 0)
            report_fault("exports '%s'", (const char*)(base + names[k]));
}

/* The description, as the host reads it: FindResource, LoadResource, SizeofResource, the
 * bytes as UTF-8 without a terminating zero. */
static bool readDescription(Library* library) {
    HRSRC resource = FindResourceW(library->handle, MAKEINTRESOURCEW(1), L"GMPXML");
    if (resource == NULL) {
        report_fault("no resource GMPXML 1 (error %lu)", (unsigned long)GetLastError());
        return false;
    }
    HGLOBAL loaded = LoadResource(library->handle, resource);
    const DWORD bytes = SizeofResource(library->handle, resource);
    /* LockResource gives a pointer into the mapped image, which needs no unlocking but is valid
       only while the library stays loaded. */
    const char* text = loaded != NULL ? LockResource(loaded) : NULL;
    if (text == NULL || bytes == 0) {
        report_fault("the resource GMPXML 1 cannot be loaded, or is empty");
        return false;
    }
    return description_read(&library->description, text, bytes);
}

bool library_load(Library* library, const char* path) {
    /* Zeroed first, so that after an early return library_free finds a null handle and empty names
       for the steps not reached. */
    memset(library, 0, sizeof *library);
    library->path = path;
    if (!makeLoneFolder(library->folder, sizeof library->folder)) {
        report_fault("cannot make a folder to load it from");
        return false;
    }
    const char* slash = strrchr(path, '/');
    const char* back = strrchr(path, '\\');
    /* What follows the last separator of either kind: both "a/b\c.sem" and "a\b/c.sem" give
       "c.sem", and a path without one is used whole. */
    const char* file = back != NULL && (slash == NULL || back > slash) ? back + 1 : slash != NULL ? slash + 1 : path;
    snprintf(library->copy, sizeof library->copy, "%s\\%s", library->folder, file);
    if (!CopyFileA(path, library->copy, TRUE)) {
        report_fault("cannot copy it to %s (error %lu)", library->copy, (unsigned long)GetLastError());
        return false;
    }
    /* An absolute path, as LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR requires. */
    char full[MAX_PATH];
    if (GetFullPathNameA(library->copy, sizeof full, full, NULL) == 0) {
        report_fault("no full path for %s", library->copy);
        return false;
    }
    /* The library's start-up runs under the host's thread state. */
    const uint32_t own = sem_mxcsr(MXCSR_PLAIN);
    library->handle = LoadLibraryExA(full, NULL, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    /* Restored before the result is tested, so a failed load also leaves the thread with its own
       state. */
    sem_mxcsr(own);
    if (library->handle == NULL) {
        report_fault("LoadLibrary failed with error %lu, alone in a folder (does it need a DLL that is not the system's?)",
                     (unsigned long)GetLastError());
        return false;
    }
    checkHeaders(library);
    checkExports(library);
    FARPROC f = GetProcAddress(library->handle, "MP_GetFactory");
    memcpy(&library->getFactory, &f, sizeof f);
    if (library->getFactory == NULL) report_fault("no export 'MP_GetFactory'");
    /* Read even when the export was not found, so that both faults show in one run. */
    const bool described = readDescription(library);
    return library->getFactory != NULL && described;
}

void library_free(Library* library) {
    /* Unloading comes first because Windows will not delete a DLL that is still mapped, and the
       folder goes last because only an empty one can be removed. */
    if (library->handle != NULL) FreeLibrary(library->handle);
    library->handle = NULL;
    description_free(&library->description);
    if (library->copy[0] != '\0') DeleteFileA(library->copy);
    if (library->folder[0] != '\0') RemoveDirectoryA(library->folder);
    /* With the handle and names cleared, a second call skips the unloading and deleting. */
    library->copy[0] = library->folder[0] = '\0';
}
