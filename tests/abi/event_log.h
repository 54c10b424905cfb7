/* modhost's event log, line for line (JSON Lines): what a module told the host. */
#ifndef ABI_EVENT_LOG_H
#define ABI_EVENT_LOG_H

#include <stdint.h>
#include <stdio.h>

/* One line: clock `t`, the module's name, the event ("status", "sleep", "process") and, for a
 * status, the pin's name and the status (`pin` NULL for none). */
void event_log_line(FILE* f, int64_t t, const char* module, const char* event, const char* pin, int status);

#endif
