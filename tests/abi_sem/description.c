/*
 * Reads a module's XML description from memory into a Description: the id and name of the first
 * <Plugin> and the pins of its <Audio>. One pass moves a Cursor from '<' to '<', with the names of
 * the open elements on a stack that tells where in the tree a tag sits. readAttributes decodes a
 * start tag's values, and addPin checks a <Pin> and copies what it keeps, as the attributes are
 * freed after each tag. A malformed tag ends the reading, whereas a pin with odd values is
 * reported and still added. Running out of memory ends the process with status 2.
 */
#include "description.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sem_records.h"
#include "tests/abi/inputs.h"
#include "tests/abi/report.h"

/* Going past any of these is a fault. Too many attributes or levels end the reading; pins past the
   last are left out and the reading goes on. */
enum { MAX_ATTRIBUTES = 32, MAX_DEPTH = 16, MAX_PINS = 4096 };

typedef struct {
    char* name;
    char* value;
} Attribute;

/* The text still to read, with p never past end. The readers test against end and need no
   terminator in the text. */
typedef struct {
    const char* p;
    const char* end;
} Cursor;

/* The caller frees the copy, and need not test for NULL, as a failed allocation ends the process. */
static char* copyOf(const char* s, size_t n) {
    char* c = malloc(n + 1);
    if (c == NULL) {
        fprintf(stderr, "abi_sem_loader: out of memory\n");
        exit(2);
    }
    memcpy(c, s, n);
    c[n] = '\0';
    return c;
}

static bool startsWith(const Cursor* c, const char* s) {
    const size_t n = strlen(s);
    return (size_t)(c->end - c->p) >= n && memcmp(c->p, s, n) == 0;
}

/* Moves past the next `s`; false when there is none. */
static bool skipPast(Cursor* c, const char* s) {
    const size_t n = strlen(s);
    /* The length is tested first, so that memcmp stays inside the text. Without a match the cursor
       ends at the end of the text, which also stops the caller's loop. */
    for (; (size_t)(c->end - c->p) >= n; ++c->p)
        if (memcmp(c->p, s, n) == 0) {
            c->p += n;
            return true;
        }
    c->p = c->end;
    return false;
}

static bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
/* The cast lets bytes from 0x80 up compare as such where char is signed, so that UTF-8 letters
   pass in names. */
static bool isNameChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == ':' || ch == '-' || ch == '.' || (unsigned char)ch >= 0x80;
}
static void skipSpace(Cursor* c) {
    while (c->p < c->end && isSpace(*c->p)) ++c->p;
}

/* NULL when no name character stands at the cursor, which then has not moved; otherwise a copy the
   caller frees. */
static char* readName(Cursor* c) {
    const char* start = c->p;
    while (c->p < c->end && isNameChar(*c->p)) ++c->p;
    return c->p > start ? copyOf(start, (size_t)(c->p - start)) : NULL;
}

/* UTF-8 of a code point into `out` (room for 4): -> the bytes written. */
static size_t utf8(uint32_t cp, char* out) {
    if (cp < 0x80) { out[0] = (char)cp; return 1; }
    /* U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. */
    if (cp < 0x800) { out[0] = (char)(0xC0 | cp >> 6); out[1] = (char)(0x80 | (cp & 0x3F)); return 2; }
    if (cp < 0x10000) {
        out[0] = (char)(0xE0 | cp >> 12); out[1] = (char)(0x80 | ((cp >> 6) & 0x3F)); out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | cp >> 18); out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((cp >> 6) & 0x3F)); out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

/* An attribute's text with its references replaced. NULL after a fault. */
static char* decoded(const char* s, size_t n) {
    /* A reference is longer than what replaces it: four bytes of UTF-8 need a code point from
       0x10000 up, and "&#x10000;" already has nine characters. */
    char* out = copyOf(s, n); /* never longer than the text */
    size_t w = 0;
    for (size_t k = 0; k < n;) {
        if (s[k] != '&') {
            out[w++] = s[k++];
            continue;
        }
        const char* semi = memchr(s + k, ';', n - k);
        if (semi == NULL) break;
        /* Counts both the '&' and the ';', so "&amp;" has length 5. */
        const size_t len = (size_t)(semi - (s + k)) + 1;
        static const struct { const char* name; char ch; } named[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool done = false;
        for (size_t j = 0; j < sizeof named / sizeof *named && !done; ++j)
            if (len == strlen(named[j].name) && memcmp(s + k, named[j].name, len) == 0) {
                out[w++] = named[j].ch;
                done = true;
            }
        if (!done && len > 3 && s[k + 1] == '#') {
            char digits[16] = "";
            const bool hex = s[k + 2] == 'x';
            /* Keeps the digits alone: "&#x41;" has length 6, less 4 for "&#x" and ";", which
               leaves "41" from the fourth character on. The decimal "&#65;" loses 3 of its 5. */
            snprintf(digits, sizeof digits, "%.*s", (int)(len - (hex ? 4 : 3)), s + k + (hex ? 3 : 2));
            char* stop = NULL;
            const unsigned long cp = strtoul(digits, &stop, hex ? 16 : 10);
            /* No digits, trailing characters, zero and values past Unicode's last code point are
               refused. The limit on len also refuses numbers that snprintf had to cut to fit
               digits. */
            if (stop != digits && *stop == '\0' && cp > 0 && cp <= 0x10FFFF && len <= 12) {
                w += utf8((uint32_t)cp, out + w);
                done = true;
            }
        }
        if (!done) {
            report_fault("description: an unknown reference '%.*s'", (int)len, s + k);
            free(out);
            return NULL;
        }
        k += len;
    }
    out[w] = '\0';
    return out;
}

/* The first of two equal names wins. The result belongs to the attribute list and ends with
   freeAttributes, so whoever keeps it must copy it. */
static const char* attribute(const Attribute* a, int n, const char* name) {
    for (int k = 0; k < n; ++k)
        if (strcmp(a[k].name, name) == 0) return a[k].value;
    return NULL;
}

static void freeAttributes(Attribute* a, int n) {
    for (int k = 0; k < n; ++k) {
        free(a[k].name);
        free(a[k].value);
    }
}

/* The attributes of a start tag, up to its end: -> 1 for "/>", 0 for ">", -1 after a fault. */
static int readAttributes(Cursor* c, Attribute* a, int* n) {
    *n = 0;
    /* *n counts complete pairs only, and a name whose value fails is freed here. The caller can
       therefore free the first *n entries after a fault as well. */
    for (;;) {
        skipSpace(c);
        if (startsWith(c, "/>")) { c->p += 2; return 1; }
        if (startsWith(c, ">")) { c->p += 1; return 0; }
        char* name = readName(c);
        skipSpace(c);
        if (name == NULL || c->p >= c->end || *c->p != '=') {
            free(name);
            report_fault("description: a malformed attribute");
            return -1;
        }
        ++c->p;
        skipSpace(c);
        const char quote = c->p < c->end ? *c->p : '\0';
        /* Only the same quote closes the value, so "it's" in double quotes is one value. At the
           end of the text quote is '\0', and the length, which would be negative there, is not
           computed. */
        const char* close = quote == '"' || quote == '\'' ? memchr(c->p + 1, quote, (size_t)(c->end - c->p - 1)) : NULL;
        if (close == NULL || *n == MAX_ATTRIBUTES) {
            free(name);
            report_fault("description: an attribute without its value, or too many attributes");
            return -1;
        }
        char* value = decoded(c->p + 1, (size_t)(close - c->p - 1));
        if (value == NULL) {
            free(name);
            return -1;
        }
        a[*n].name = name;
        a[(*n)++].value = value;
        c->p = close + 1;
    }
}

/* The data type of a pin: `datatype`, and `rate` for audio. */
static int datatypeOf(const char* datatype, const char* rate) {
    static const struct { const char* name; int type; } types[] = {
        {"enum", DT_ENUM}, {"string", DT_STRING}, {"midi", DT_MIDI}, {"double", DT_DOUBLE}, {"bool", DT_BOOL},
        {"audio", DT_AUDIO}, {"float", DT_FLOAT}, {"int", DT_INT32}, {"int64", DT_INT64}, {"blob", DT_BLOB},
        {"string_utf8", DT_STRING_UTF8}, {"object", DT_OBJECT}};
    if (datatype == NULL) return DT_UNKNOWN;
    for (size_t k = 0; k < sizeof types / sizeof *types; ++k)
        if (strcmp(datatype, types[k].name) == 0)
            return types[k].type == DT_FLOAT && rate != NULL && strcmp(rate, "audio") == 0 ? DT_AUDIO : types[k].type;
    return DT_UNKNOWN;
}

const char* description_datatype_name(int datatype) {
    switch (datatype) {
    case DT_ENUM: return "enum";
    case DT_AUDIO: return "audio";
    case DT_FLOAT: return "float";
    case DT_INT32: return "int";
    case DT_INT64: return "int64";
    case DT_BOOL: return "bool";
    case DT_DOUBLE: return "double";
    /* Strings, MIDI, blobs and objects share this answer, so the name cannot be turned back into a
       type. */
    default: return "another type";
    }
}

static void addPin(Description* d, const Attribute* a, int n, int* nextId) {
    const int position = d->pinCount;
    if (position == MAX_PINS) {
        report_fault("description: more than %d pins", MAX_PINS);
        return;
    }
    const char* name = attribute(a, n, "name");
    const char* id = attribute(a, n, "id");
    /* A pin without an id takes the one after the previous pin's. Ids 0, 1, 5 and then none give 6
       for the last, and both 5 and 6 are reported, at positions 2 and 3. */
    int pinId = *nextId;
    if (id != NULL) {
        double v = 0;
        if (!inputs_number(id, &v) || v != (double)(int)v) {
            report_fault("description: pin %d ('%s'): id '%s' is no integer", position, name != NULL ? name : "", id);
            /* Goes on as if no id were given, so that one bad id does not put the following pins
               out of order too. */
            v = *nextId;
        }
        pinId = (int)v;
    }
    /* The host numbers pins by their ids in ascending order: ids equal to positions keep rank,
     * id and position one number. */
    if (pinId != position)
        report_fault("description: pin %d ('%s') has id %d: the ids are not 0, 1, 2... in order", position,
                     name != NULL ? name : "", pinId);
    *nextId = pinId + 1;
    /* The array may move with each pin added, so no pointer into it may be kept from one call to
       the next. */
    DescribedPin* p = realloc(d->pins, (size_t)(position + 1) * sizeof *p);
    if (p == NULL) exit(2);
    d->pins = p;
    DescribedPin* pin = &d->pins[position];
    /* realloc leaves the new entry undefined. The zeros make an absent default or metadata NULL,
       which description_free relies on. */
    memset(pin, 0, sizeof *pin);
    pin->name = copyOf(name != NULL ? name : "", name != NULL ? strlen(name) : 0);
    const char* direction = attribute(a, n, "direction");
    /* Whatever is not "out" is an input; a missing direction is one without a fault. */
    pin->direction = direction != NULL && strcmp(direction, "out") == 0 ? DIR_OUT : DIR_IN;
    if (direction != NULL && strcmp(direction, "out") != 0 && strcmp(direction, "in") != 0)
        report_fault("description: pin %d ('%s'): direction '%s'", position, pin->name, direction);
    const char* rate = attribute(a, n, "rate");
    pin->datatype = datatypeOf(attribute(a, n, "datatype"), rate);
    if (pin->datatype == DT_UNKNOWN)
        report_fault("description: pin %d ('%s'): datatype '%s' is none the host knows", position, pin->name,
                     attribute(a, n, "datatype") != NULL ? attribute(a, n, "datatype") : "(none)");
    if (rate != NULL && pin->datatype != DT_AUDIO)
        report_fault("description: pin %d ('%s'): rate '%s' on a pin of type %s", position, pin->name, rate,
                     attribute(a, n, "datatype") != NULL ? attribute(a, n, "datatype") : "(none)");
    const char* defaultText = attribute(a, n, "default");
    if (defaultText != NULL && pin->direction == DIR_OUT)
        report_fault("description: output pin %d ('%s') has a default, which the host warns of", position, pin->name);
    if (defaultText != NULL) pin->defaultText = copyOf(defaultText, strlen(defaultText));
    const char* metadata = attribute(a, n, "metadata");
    if (metadata != NULL) pin->metadata = copyOf(metadata, strlen(metadata));
    const char* minimised = attribute(a, n, "isMinimised");
    pin->minimised = minimised != NULL && strcmp(minimised, "true") == 0;
    d->pinCount = position + 1;
}

bool description_read(Description* d, const char* text, size_t bytes) {
    /* Overwrites what d held without freeing it, so a Description in use must go through
       description_free first. */
    memset(d, 0, sizeof *d);
    Cursor c = {text, text + bytes};
    /* A byte-order mark is allowed before the declaration. */
    if (startsWith(&c, "\xEF\xBB\xBF")) c.p += 3;
    /* Holds the names of the open elements and owns them: each is freed by its closing tag, or
       after the loop when the reading stops early. */
    char* stack[MAX_DEPTH];
    int depth = 0, plugins = 0, nextId = 0;
    bool inFirstAudio = false, ok = true, rooted = false;
    while (ok && skipPast(&c, "<")) {
        /* Back onto the '<', so that the tests below can tell the kinds of markup by their first
           characters. */
        --c.p;
        if (startsWith(&c, "<?")) { ok = skipPast(&c, "?>"); continue; }
        /* Must come before the test for "<!", which a comment also matches and which would end it
           at the first '>' inside. */
        if (startsWith(&c, "<!--")) { ok = skipPast(&c, "-->"); continue; }
        if (startsWith(&c, "<!")) { ok = skipPast(&c, ">"); continue; }
        if (startsWith(&c, "</")) {
            c.p += 2;
            char* name = readName(&c);
            /* Only the innermost open element may close: in <a><b></a> the last tag is a fault, as
               b is still open. */
            ok = name != NULL && depth > 0 && strcmp(name, stack[depth - 1]) == 0 && skipPast(&c, ">");
            if (!ok) report_fault("description: a closing tag that closes nothing open");
            free(name);
            if (ok) {
                char* closed = stack[--depth];
                if (strcmp(closed, "Audio") == 0) inFirstAudio = false;
                free(closed);
            }
            continue;
        }
        ++c.p;
        char* name = readName(&c);
        Attribute a[MAX_ATTRIBUTES];
        int n = 0;
        const int empty = name != NULL ? readAttributes(&c, a, &n) : -1;
        if (empty < 0) {
            if (name == NULL) report_fault("description: a tag without a name");
            free(name);
            freeAttributes(a, n);
            ok = false;
            break;
        }
        /* Borrowed from the stack, and NULL for a tag at the top level. */
        const char* parent = depth > 0 ? stack[depth - 1] : NULL;
        if (parent == NULL) {
            if (rooted || (strcmp(name, "PluginList") != 0 && strcmp(name, "Plugin") != 0)) {
                report_fault("description: the root is <%s>, not one <PluginList> or <Plugin>", name);
                ok = false;
            }
            rooted = true;
        }
        /* Counts as a module only at the root or directly inside <PluginList>; a <Plugin>
           elsewhere in the tree is passed over. */
        const bool plugin = strcmp(name, "Plugin") == 0 && (parent == NULL || strcmp(parent, "PluginList") == 0);
        if (plugin && ++plugins == 1) {
            const char* id = attribute(a, n, "id");
            const char* shown = attribute(a, n, "name");
            /* An empty id counts as none, which makes the whole call answer false at the end. */
            if (id != NULL && id[0] != '\0') d->id = copyOf(id, strlen(id));
            d->name = copyOf(shown != NULL ? shown : d->id != NULL ? d->id : "", shown != NULL ? strlen(shown) : d->id != NULL ? strlen(d->id) : 0);
        }
        /* plugins is still 1 only until a second module begins, so the <Audio> of later modules
           adds no pins. */
        const bool audio = strcmp(name, "Audio") == 0 && parent != NULL && strcmp(parent, "Plugin") == 0 && plugins == 1;
        if (strcmp(name, "Pin") == 0 && inFirstAudio) addPin(d, a, n, &nextId);
        freeAttributes(a, n);
        if (empty == 0) {
            if (depth == MAX_DEPTH) {
                report_fault("description: elements nested deeper than %d", MAX_DEPTH);
                free(name);
                ok = false;
                break;
            }
            /* The stack takes over the name here; an element closed by "/>" never gets there and
               has its name freed below. */
            stack[depth++] = name;
            /* Not set for <Audio/>: no closing tag would follow to clear it, and later pins would
               be taken for its own. */
            if (audio) inFirstAudio = true;
        } else {
            free(name);
        }
    }
    /* Reported only if the reading reached the end, since after an earlier fault open elements are
       to be expected. */
    if (ok && depth != 0) report_fault("description: <%s> is never closed", stack[depth - 1]);
    while (depth > 0) free(stack[--depth]);
    if (plugins == 0) report_fault("description: no <Plugin>");
    if (plugins > 1) report_fault("description: %d modules, where our libraries hold one", plugins);
    if (plugins >= 1 && d->id == NULL) report_fault("description: the <Plugin> has no id");
    /* Only a missing id makes this false. After other faults d holds what was read up to then, and
       in both cases it must be freed with description_free. */
    return d->id != NULL;
}

void description_free(Description* d) {
    for (int k = 0; k < d->pinCount; ++k) {
        free(d->pins[k].name);
        free(d->pins[k].defaultText);
        free(d->pins[k].metadata);
    }
    free(d->pins);
    free(d->id);
    free(d->name);
    /* Leaves no pins and NULL pointers, so that a second call finds nothing to free. */
    memset(d, 0, sizeof *d);
}
