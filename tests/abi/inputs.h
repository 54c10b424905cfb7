/* What drives an input pin, in the forms `modhost render --pin` takes that the loader needs,
 * computed as modhost computes them so that both hosts feed a module the same bits: a number
 * (an audio pin's value in panel units, ten times the sample value), a list entry's text or
 * else a list value (list pins), `noise:AMP[:SEED]` (audio pins), or a timeline
 * `VALUE@SECONDS,VALUE@SECONDS,...`. */
#ifndef ABI_INPUTS_H
#define ABI_INPUTS_H

#include <stdbool.h>
#include <stdint.h>

enum { MAX_SEGMENTS = 16 };

typedef struct {
    int64_t start;    /* sample clock */
    bool streaming;   /* noise; otherwise the constant `value` */
    float value;      /* sample value, or list value */
    double amplitude; /* noise, in sample values */
    uint64_t seed;
} Segment;

/* A number as the host reads one from a text: strtod over the text without surrounding
 * blanks, no hexadecimal forms. -> whether the whole text was a number. */
bool inputs_number(const char* text, double* value);
/* What an input starts from: its default text's value (an audio pin's a tenth), else 0. */
float inputs_default(const char* defaultText, bool audio);
/* The segments of `text` for an audio pin (`listText` NULL) or a list pin, in clock order,
 * the first at clock 0 (a timeline's pin keeps `defaultValue` until its first item). -> the
 * count, or 0 after writing why to `error`. */
int inputs_parse(const char* text, const char* listText, float rate, float defaultValue, Segment* out,
                 char* error, int errorSize);
/* The segment's sample at a clock. */
float inputs_sample(const Segment* s, int64_t clock);
/* The samples of clocks [start, start + count) of a plan (segments in clock order, each
 * lasting until the next) into `buffer`. */
void inputs_fill(const Segment* plan, int segments, int64_t start, int32_t count, float* buffer);

#endif
