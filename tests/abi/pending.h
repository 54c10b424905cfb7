/* Events waiting for their block, as both loaders keep them: records that begin with a
 * DeliveryKey, taken out block by block in the host's delivery order. */
#ifndef ABI_PENDING_H
#define ABI_PENDING_H

#include <stddef.h>
#include <stdint.h>

typedef struct {
    int64_t clock; /* the sample clock it applies at */
    int priority;  /* 0: an input's initial event, ahead of anything else at its clock */
    uint64_t seq;  /* arrival */
} DeliveryKey;

/* Moves the records of `pending` (each `size` bytes, beginning with its DeliveryKey) due before
 * `end` into `due`, in delivery order (clock, then priority, then arrival), a late one's clock
 * raised to `start`; the others stay, in their order. */
void pending_take_due(void* pending, int* pendingCount, void* due, int* dueCount, size_t size, int64_t start,
                      int64_t end);

#endif
