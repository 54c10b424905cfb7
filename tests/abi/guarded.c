/*
 * Keeps the live buffers in one static linked list, each with a block of known words directly
 * below and above it. A check walks that list, turns changed words into fault lines and rewrites
 * the damaged zone, so it belongs right after the call to be blamed. The self-test sends planted
 * writes down the same path with reporting silenced. The list has no lock, so its callers must not
 * overlap.
 */
#include "guarded.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "report.h"

enum { GUARD_WORDS = 16, ALIGNMENT = 16 };
/* A quiet NaN with a payload no arithmetic produces. */
static const uint32_t kGuardWord = 0x7FC5A5A5u;

/* The raw pointer is kept because start is moved up for the guard and the alignment, and free
   needs the original address. */
typedef struct Block {
    struct Block* next;
    void* raw;
    unsigned char* start;
    size_t bytes; /* rounded up to whole words */
    char label[96];
} Block;

static Block* blocks = NULL;

static uint32_t* before(const Block* b) { return (uint32_t*)(void*)b->start - GUARD_WORDS; }
static uint32_t* after(const Block* b) { return (uint32_t*)(void*)(b->start + b->bytes); }

static void fillGuard(uint32_t* zone) {
    for (int k = 0; k < GUARD_WORDS; ++k) zone[k] = kGuardWord;
}

/* -> the first word of the zone that changed, or -1; the zone is restored. */
static int restoreGuard(uint32_t* zone) {
    int first = -1;
    for (int k = 0; k < GUARD_WORDS; ++k)
        if (zone[k] != kGuardWord && first < 0) first = k;
    if (first >= 0) fillGuard(zone);
    return first;
}

void* guarded_alloc(size_t bytes, const char* label) {
    Block* b = calloc(1, sizeof *b);
    /* Whole words put the upper guard on a word boundary: 5 bytes become 8, and the guard begins
       at byte 8. */
    const size_t rounded = (bytes + 3) / 4 * 4;
    void* raw = calloc(1, rounded + 2 * GUARD_WORDS * sizeof(uint32_t) + ALIGNMENT);
    if (b == NULL || raw == NULL) {
        fprintf(stderr, "abi_loader: out of memory\n");
        exit(2);
    }
    const uintptr_t first = (uintptr_t)raw + GUARD_WORDS * sizeof(uint32_t);
    b->raw = raw;
    /* With raw at 0x1008, first is 0x1048 and start becomes 0x1050, 72 bytes in. Rounding up adds
       at most 15 bytes, which the ALIGNMENT extra bytes cover. */
    b->start = (unsigned char*)raw + ((first + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT - (uintptr_t)raw);
    b->bytes = rounded;
    snprintf(b->label, sizeof b->label, "%s", label);
    fillGuard(before(b));
    fillGuard(after(b));
    b->next = blocks;
    blocks = b;
    return b->start;
}

bool guarded_all_zero(const void* p, size_t bytes) {
    const unsigned char* b = p;
    for (size_t k = 0; k < bytes; ++k)
        if (b[k] != 0) return false;
    return true;
}

void guarded_free(void* p) {
    /* Holding the link instead of the block unlinks the head and a later entry alike; an unknown
       pointer changes nothing. */
    for (Block** link = &blocks; *link != NULL; link = &(*link)->next) {
        Block* b = *link;
        if (b->start != p) continue;
        *link = b->next;
        free(b->raw);
        free(b);
        return;
    }
}

int guarded_check_all(const char* call) {
    int held = 1;
    for (Block* b = blocks; b != NULL; b = b->next) {
        const int low = restoreGuard(before(b));
        const int high = restoreGuard(after(b));
        /* Index 15 touches the buffer, so it is reported as word 16 - 15 = 1. */
        if (low >= 0)
            report_fault("%s wrote before %s (from word %d before its start)", call, b->label, GUARD_WORDS - low);
        if (high >= 0)
            report_fault("%s wrote past the end of %s (from word %d after its end)", call, b->label, high + 1);
        held = held && low < 0 && high < 0;
    }
    return held;
}

/* The check covers all live blocks, so damage pending elsewhere would be counted here too, and
   restored. */
static int faultsOfWrite(int offsetWords) {
    float* b = guarded_alloc(4 * sizeof(float), "a planted buffer");
    report_silence(1);
    b[offsetWords] = 1.0f;
    guarded_check_all("a planted write");
    const int n = report_silenced();
    report_silence(0);
    guarded_free(b);
    return n;
}

void guarded_selftest(void) {
    if (faultsOfWrite(-1) == 0) report_fault("a write before a guarded buffer is not reported");
    if (faultsOfWrite(4) == 0) report_fault("a write past a guarded buffer is not reported");
    if (faultsOfWrite(3) != 0) report_fault("a write inside a guarded buffer is reported");
}
