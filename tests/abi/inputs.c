/*
 * Turns setting texts into values or timed plans, and plans into samples. inputs_parse reads one
 * value, or a timeline of VALUE@SECONDS items, into segments ordered by start clock with the first
 * at clock 0. inputs_fill then renders a span of clocks from such a plan, taking each sample from
 * inputs_sample. Audio values arrive in panel units and are stored divided by ten; list values
 * keep their size. Noise is computed from seed, amplitude and clock alone, so a stream does not
 * depend on how it is cut into blocks.
 */
#include "inputs.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The text without blanks (spaces, tabs) at either end: its start, its length in *n. */
static const char* trimmed(const char* text, size_t length, size_t* n) {
    while (length > 0 && (*text == ' ' || *text == '\t')) ++text, --length;
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    *n = length;
    return text;
}

bool inputs_number(const char* text, double* value) {
    size_t n = 0;
    text = trimmed(text, strlen(text), &n);
    /* strtod would also accept hexadecimal, so x and p are refused; a spelled-out infinity is left
       for parseSingle's isfinite test. */
    if (n == 0 || n >= 64 || strcspn(text, "xXpP") < n) return false;
    char copy[64];
    memcpy(copy, text, n);
    copy[n] = '\0';
    char* stop = NULL;
    *value = strtod(copy, &stop);
    /* Trailing text fails: for 5V, strtod stops at the V. The value is already written by then, so
       it counts only on true. */
    return stop == copy + n;
}

float inputs_default(const char* defaultText, bool audio) {
    double v = 0;
    /* A missing or unreadable default counts as 0; an audio default of 5 becomes 0.5. */
    if (defaultText == NULL || !inputs_number(defaultText, &v)) return 0.0f;
    return audio ? (float)(v / 10.0) : (float)v;
}

/* The value of the list entry whose text, or whose text without blanks around it, is
 * `text` (already without them); entries are "TEXT=VALUE" or "TEXT", the value then one past
 * the entry before. */
static bool listEntryValue(const char* list, const char* text, double* value) {
    const size_t length = strlen(text);
    double next = 0;
    for (const char* p = list; *p != '\0';) {
        const size_t n = strcspn(p, ",");
        size_t textLength = n;
        for (size_t k = 0; k < n; ++k)
            if (p[k] == '=') textLength = k;  /* the last '=' */
        double v = next;
        if (textLength < n) {
            char number[64];
            snprintf(number, sizeof number, "%.*s", (int)(n - textLength - 1), p + textLength + 1);
            if (!inputs_number(number, &v)) return false;  /* a list modhost refuses too */
        }
        size_t bare = 0;
        const char* entry = trimmed(p, textLength, &bare);
        /* The lengths must agree as well, or Sa would match Saw. */
        if ((textLength == length && strncmp(p, text, length) == 0) || (bare == length && strncmp(entry, text, length) == 0)) {
            *value = v;
            return true;
        }
        /* A,B=5,C gives 0, 5 and 6. */
        next = v + 1;
        p += n + (p[n] == ',');
    }
    return false;
}

/* One value: a number or a noise stream (audio), an entry's text or a number (lists). */
static bool parseSingle(const char* raw, const char* listText, Segment* s, char* error, int errorSize) {
    const bool audio = listText == NULL;
    double v = 0;
    char text[128];
    size_t n = 0;
    const char* t = trimmed(raw, strlen(raw), &n);
    snprintf(text, sizeof text, "%.*s", (int)n, t);
    s->streaming = false;
    /* Entry texts come before numbers: with the list 2,4 the text 2 selects the first entry, whose
       value is 0. */
    if (!audio && listEntryValue(listText, text, &v)) {
        s->value = (float)v;
        return true;
    }
    if (audio && strncmp(text, "noise:", 6) == 0) {
        char amplitude[64] = "", seed[64] = "1";
        /* Without a seed, sscanf leaves the preset 1 in place. The seed's bound lies under 2^53,
           where a double still holds whole numbers exactly. noise:5:7 gives amplitude 0.5 and seed
           7. */
        if (sscanf(text + 6, "%63[^:]:%63s", amplitude, seed) < 1 || !inputs_number(amplitude, &s->amplitude) ||
            !inputs_number(seed, &v) || !(v >= 0 && v < 9.0e15 && v == floor(v))) {
            snprintf(error, (size_t)errorSize, "'%s' is not noise:AMP[:SEED]", text);
            return false;
        }
        s->streaming = true;
        s->amplitude /= 10;  /* panel units */
        s->seed = (uint64_t)v;
        return true;
    }
    if (!inputs_number(text, &v) || !isfinite(v) || (!audio && (fabs(v) > 32767 || v != floor(v)))) {
        snprintf(error, (size_t)errorSize, "'%s' is not a %s", text, audio ? "number or noise:" : "whole list value");
        return false;
    }
    s->value = audio ? (float)(v / 10.0) : (float)v;
    return true;
}

/* Comparing avoids a subtraction whose result might not fit an int. */
static int byStart(const void* a, const void* b) {
    const Segment* x = a;
    const Segment* y = b;
    return x->start < y->start ? -1 : x->start > y->start;
}

int inputs_parse(const char* text, const char* listText, float rate, float defaultValue, Segment* out,
                 char* error, int errorSize) {
    if (strchr(text, '@') == NULL) {
        out[0].start = 0;
        return parseSingle(text, listText, &out[0], error, errorSize) ? 1 : 0;
    }
    /* Room for the default ahead of the items. */
    int count = 1;
    char item[128];
    /* The loop runs once more at count == MAX_SEGMENTS so that a surplus item reaches the error
       below instead of being dropped. */
    for (const char* p = text; *p != '\0' && count <= MAX_SEGMENTS;) {
        const size_t n = strcspn(p, ",");
        snprintf(item, sizeof item, "%.*s", (int)n, p);
        p += n + (p[n] == ',');
        char* at = strrchr(item, '@');
        double seconds = 0;
        /* The bound keeps llround within 64 bits, and the negated test also refuses NaN. */
        if (at == NULL || !inputs_number(at + 1, &seconds) || !(seconds >= 0 && seconds * rate <= 9.0e15)) {
            snprintf(error, (size_t)errorSize, "timeline item '%s' is not VALUE@SECONDS", item);
            return 0;
        }
        *at = '\0';
        if (count == MAX_SEGMENTS) {
            snprintf(error, (size_t)errorSize, "more than %d timeline items", MAX_SEGMENTS - 1);
            return 0;
        }
        if (!parseSingle(item, listText, &out[count], error, errorSize)) return 0;
        out[count++].start = llround(seconds * rate);
    }
    /* The sort must keep items of one clock in their order: insertion, stable. */
    for (int i = 2; i < count; ++i)
        for (int j = i; j > 1 && byStart(&out[j - 1], &out[j]) > 0; --j) {
            const Segment t = out[j];
            out[j] = out[j - 1];
            out[j - 1] = t;
        }
    /* An item at clock 0 replaces the default, so the plan moves down one place. Otherwise the
       default plays first: 5@1 at 48 kHz leaves it clocks 0 to 47999. */
    if (out[1].start == 0) {
        memmove(out, out + 1, (size_t)(count - 1) * sizeof *out);
        return count - 1;
    }
    out[0] = (Segment){.start = 0, .streaming = false, .value = defaultValue};
    return count;
}

/* splitmix64: a well-mixed 64-bit value per clock, so noise needs no state. */
static uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

/* A whole number below 2^53 as a double, exactly, by 32-bit conversions only. */
static double exactDouble(uint64_t v) {
    /* Below 2^53 the high part stays under 2^27, so both halves fit a signed 32-bit integer. */
    const int32_t high = (int32_t)(v >> 26);
    const int32_t low = (int32_t)(v & ((UINT64_C(1) << 26) - 1));
    return (double)high * 67108864.0 + (double)low;
}

float inputs_sample(const Segment* s, int64_t clock) {
    if (!s->streaming) return s->value;
    const uint64_t r = mix(s->seed * 0x100000001B3ull ^ (uint64_t)clock);
    /* The top 53 bits fill a double exactly; u = 0.75 with amplitude 0.5 gives 0.25. */
    const double u = exactDouble(r >> 11) * 0x1p-53; /* [0, 1) */
    return (float)(s->amplitude * (2.0 * u - 1.0));
}

/* The plan must be sorted and begin at or before start, or the head of the buffer stays unwritten. */
void inputs_fill(const Segment* plan, int segments, int64_t start, int32_t count, float* buffer) {
    const int64_t end = start + count;
    for (int j = 0; j < segments; ++j) {
        const int64_t from = plan[j].start > start ? plan[j].start : start;
        /* For clocks 64 to 127 and segments starting at 0 and 100, the first fills 64 to 99 and
           the second the rest. Where two share a start, the earlier gets an empty span and the
           later one plays. */
        const int64_t to = j + 1 < segments && plan[j + 1].start < end ? plan[j + 1].start : end;
        for (int64_t c = from; c < to; ++c) buffer[c - start] = inputs_sample(&plan[j], c);
    }
}
