/* The host object of an instance: IMpHost, IGmpiHost and IMpUnknown as the interface gives
 * them, not reference-counted (addRef and release answer 1; the references are counted only
 * to check that the module gives back every one it took). Each call is checked against where
 * the interface allows it: nothing but IMpUnknown's calls during setHost, no outputs before
 * process, the shared tables and the rate from open on; the outputs' states are recorded for
 * the instance's checks and the event log. */
#ifndef SEM_HOST_OBJECT_H
#define SEM_HOST_OBJECT_H

#include "instance.h"

enum { INSTANCE_MAGIC = 0x48535430 };

/* The tables the instance's two faces point at. */
const void* host_object_table(void);
const void* host_object_gmpi_table(void);

/* What the host object asks of the instance (instance.c). */
void instance_log(const Instance* instance, int64_t t, const char* kind, int pin, int status);
/* A link output's value at `clock`, to every input wired to it. */
void instance_send_link(Instance* instance, int pin, int64_t clock, int64_t value);

#endif
