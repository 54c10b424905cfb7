/* abi_sem_loader: loads version-3 module libraries (.sem) as the 64-bit host does, with
 * LoadLibrary, GetProcAddress and the description resource only, and checks them against the
 * host's version-3 interface.
 *   abi_sem_loader check LIBRARY...   exit status 0 when every check passes, 1 otherwise
 *   abi_sem_loader render ...         see render.c
 *   abi_sem_loader selftest           the loader's checks against planted faults */
#include <stdio.h>
#include <string.h>

#include "check.h"
#include "render.h"
#include "sem_call.h"
#include "selftest.h"
#include "tests/abi/report.h"

int main(int argc, char** argv) {
    sem_call_watch_crashes();
    if (argc >= 3 && strcmp(argv[1], "check") == 0) {
        for (int k = 2; k < argc; ++k) check_library(argv[k]);
        const int faults = report_finish();
        printf("%d libraries checked, %d faults\n", argc - 2, faults);
        return faults > 0 ? 1 : 0;
    }
    if (argc == 2 && strcmp(argv[1], "selftest") == 0) {
        selftest();
        return report_finish() > 0 ? 1 : 0;
    }
    if (argc >= 2 && strcmp(argv[1], "render") == 0) return render_command(argc - 2, argv + 2);
    fprintf(stderr, "usage: abi_sem_loader check LIBRARY...\n       abi_sem_loader render --module NAME=LIBRARY ... (see render.c)\n"
                    "       abi_sem_loader selftest\n");
    return 2;
}
