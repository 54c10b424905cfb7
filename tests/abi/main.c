/* abi_loader: loads module libraries as the host does, with LoadLibrary and GetProcAddress
 * only, and checks them against the host's binary interface.
 *   abi_loader check LIBRARY...   exit status 0 when every check passes, 1 otherwise
 *   abi_loader render ...         see render.c
 *   abi_loader selftest           the loader's checks against planted faults */
#include <stdio.h>
#include <string.h>

#include "abi_call.h"
#include "check.h"
#include "render.h"
#include "selftest.h"
#include "report.h"

int main(int argc, char** argv) {
    abi_call_watch_crashes();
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
    fprintf(stderr, "usage: abi_loader check LIBRARY...\n       abi_loader render --module NAME=LIBRARY ... (see render.c)\n");
    return 2;
}
