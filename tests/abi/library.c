/*
 * Maps a module DLL into the process and answers questions about it from its mapped image.
 * library_load fills the Library that the other functions read, so it comes first; library_free
 * ends the life of the image and of any name taken from it. The export queries walk the PE headers
 * in memory, while the code test asks the system about the page.
 */
#include "library.h"

#include <string.h>

#include "abi_call.h"
#include "report.h"

bool library_load(Library* library, const char* path) {
    library->path = path;
    /* The library's start-up (its static constructors) runs as the host would run it. */
    const uint16_t own = abi_control_word(ABI_HOST_CONTROL_WORD);
    library->handle = LoadLibraryA(path);
    abi_control_word(own);
    /* Cleared before the handle is tested, so a failed load leaves both addresses NULL. */
    library->makeModule = library->getModuleProperties = NULL;
    if (library->handle == NULL) {
        report_fault("LoadLibrary failed with error %lu", (unsigned long)GetLastError());
        return false;
    }
    /* GetProcAddress gives a function pointer; the loader keeps code addresses as data. */
    FARPROC make = GetProcAddress(library->handle, "makeModule");
    FARPROC properties = GetProcAddress(library->handle, "getModuleProperties");
    memcpy(&library->makeModule, &make, sizeof make);
    memcpy(&library->getModuleProperties, &properties, sizeof properties);
    /* Both exports are tested before returning, so one run reports both if both are missing. The
       handle stays open on false, and library_free must still release it. */
    if (library->makeModule == NULL) report_fault("no export 'makeModule'");
    if (library->getModuleProperties == NULL) report_fault("no export 'getModuleProperties'");
    return library->makeModule != NULL && library->getModuleProperties != NULL;
}

void library_free(Library* library) {
    /* A zeroed Library that never loaded passes through here unharmed, as after a build that
       stopped early. */
    if (library->handle != NULL) FreeLibrary(library->handle);
    library->handle = NULL;
}

bool library_holds_code(const Library* library, const void* address) {
    MEMORY_BASIC_INFORMATION m;
    if (address == NULL || VirtualQuery(address, &m, sizeof m) != sizeof m) return false;
    const DWORD executable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    /* An HMODULE is the image's base address, so code in another DLL or on the heap fails the
       first test. */
    return m.AllocationBase == (void*)library->handle && m.State == MEM_COMMIT && (m.Protect & executable) != 0;
}

/* The loaded image's export directory, or NULL. */
static const IMAGE_EXPORT_DIRECTORY* exportDirectory(const Library* library) {
    const unsigned char* base = (const unsigned char*)library->handle;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS32* nt = (const IMAGE_NT_HEADERS32*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY* dir = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir->VirtualAddress == 0 || dir->Size == 0) return NULL;
    /* Directory addresses are offsets from the image base, usable directly because the loader has
       mapped the sections. */
    return (const IMAGE_EXPORT_DIRECTORY*)(base + dir->VirtualAddress);
}

int library_export_count(const Library* library) {
    const IMAGE_EXPORT_DIRECTORY* exports = exportDirectory(library);
    /* Counts address table slots, so it can exceed the number of names. */
    return exports != NULL ? (int)exports->NumberOfFunctions : 0;
}

const char* library_export_name(const Library* library, int index) {
    const unsigned char* base = (const unsigned char*)library->handle;
    const IMAGE_EXPORT_DIRECTORY* exports = exportDirectory(library);
    /* With two names, indexes 0 and 1 pass and 2 gives NULL. */
    if (exports == NULL || index < 0 || (DWORD)index >= exports->NumberOfNames) return NULL;
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    return (const char*)(base + names[index]);
}
