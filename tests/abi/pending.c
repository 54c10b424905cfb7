/*
 * Splits waiting records in one pass: those due are copied out, the rest closed up in place, and
 * the due ones then sorted by their leading DeliveryKey, the one part of a record read here.
 */
#include "pending.h"

#include <stdlib.h>
#include <string.h>

static int byDelivery(const void* a, const void* b) {
    const DeliveryKey* x = a;
    const DeliveryKey* y = b;
    if (x->clock != y->clock) return x->clock < y->clock ? -1 : 1;
    if (x->priority != y->priority) return x->priority < y->priority ? -1 : 1;
    return x->seq < y->seq ? -1 : x->seq > y->seq;
}

/* `due` needs room for *pendingCount records, since all may be due. */
void pending_take_due(void* pending, int* pendingCount, void* due, int* dueCount, size_t size, int64_t start,
                      int64_t end) {
    unsigned char* from = pending;
    unsigned char* to = due;
    int kept = 0;
    *dueCount = 0;
    for (int k = 0; k < *pendingCount; ++k) {
        unsigned char* record = from + (size_t)k * size;
        if (((DeliveryKey*)(void*)record)->clock >= end) {
            /* memmove, since until a record is taken out kept equals k and source and target are
               the same. */
            memmove(from + (size_t)kept++ * size, record, size);
            continue;
        }
        DeliveryKey* taken = (DeliveryKey*)(void*)memcpy(to + (size_t)(*dueCount)++ * size, record, size);
        /* Raised before the sort, so that late events tie: with start 64, clocks 10 and 50 both
           become 64, and priority, then seq, decides. */
        if (taken->clock < start) taken->clock = start;
    }
    *pendingCount = kept;
    qsort(due, (size_t)*dueCount, size, byDelivery);
}
