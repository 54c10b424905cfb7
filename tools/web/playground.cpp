// The playground's C interface, called from JavaScript: by the page (to read pin tables and
// check values) and by the audio worklet (to play). One session at a time per instance of the
// program. A call that can fail returns 0 on success and 1 otherwise, the reason in pg_error().
#include <emscripten/emscripten.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/patch_language/patch_description.h"
#include "host/sample_rate.h"
#include "tests/support/allocation_counter.h"
#include "tools/web/session.h"
#include "tools/web/session_info.h"

namespace {

std::unique_ptr<web::Session> session;
std::string lastError;
std::string text;                 // what pg_info / pg_linked return, alive until the next call
std::vector<float> samplesBuffer;  // filled by JavaScript for pg_set_samples
// Counts every global operator new and delete from the program's start, so that a test can
// tell that the audio worklet's render calls leave the heap alone (each worklet and the page
// have a program of their own).
const zrtest::AllocationCounter heapCounter;

int fail(const std::exception& e) {
    lastError = e.what();
    return 1;
}

}  // namespace

extern "C" {

// Opens the patch file at PATH (in the program's file system), in place of the open one.
EMSCRIPTEN_KEEPALIVE int pg_open(const char* path) {
    try {
        session.reset();
        session = std::make_unique<web::Session>(patchlang::loadPatchFile(path));
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

EMSCRIPTEN_KEEPALIVE const char* pg_error() { return lastError.c_str(); }

// The open patch, as JSON (tools/web/session_info.h).
EMSCRIPTEN_KEEPALIVE const char* pg_info() {
    try {
        text = session ? web::describeSession(*session) : "null";
    } catch (const std::exception& e) {
        text = "null";
        fail(e);
    }
    return text.c_str();
}

// The sample rates every host of ours plays (host/sample_rate.h): the page holds its rate
// setting to them.
EMSCRIPTEN_KEEPALIVE int pg_lowest_rate() { return host::kLowestSampleRate; }
EMSCRIPTEN_KEEPALIVE int pg_highest_rate() { return host::kHighestSampleRate; }

// The linked deliverables, as JSON.
EMSCRIPTEN_KEEPALIVE const char* pg_linked() {
    text = web::describeLinked();
    return text.c_str();
}

// Pin PIN of module MODULE (indices) takes VALUE, a pin value as modhost reads it, from the
// next block on (before pg_start, from the start).
EMSCRIPTEN_KEEPALIVE int pg_set_pin(int module, int pin, const char* value) {
    try {
        if (!session) throw host::Error("no patch is open");
        session->setPin(module, pin, value);
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

// Room for COUNT samples that JavaScript fills before pg_set_samples.
EMSCRIPTEN_KEEPALIVE float* pg_samples_buffer(int count) {
    samplesBuffer.assign(static_cast<size_t>(count > 0 ? count : 0), 0.0f);
    return samplesBuffer.data();
}

// The pin plays the samples of pg_samples_buffer from the next block on, then 0.
EMSCRIPTEN_KEEPALIVE int pg_set_samples(int module, int pin) {
    try {
        if (!session) throw host::Error("no patch is open");
        session->setSamples(module, pin, std::move(samplesBuffer));
        samplesBuffer = {};
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

// Opens the modules and renders the first block (see web::Session::start).
EMSCRIPTEN_KEEPALIVE int pg_start() {
    try {
        if (!session) throw host::Error("no patch is open");
        session->start();
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

// The next 128 samples of every output, at pg_output(k). Called once per render quantum.
EMSCRIPTEN_KEEPALIVE void pg_pull() { session->pull(); }
EMSCRIPTEN_KEEPALIVE int pg_output_count() { return session ? session->outputCount() : 0; }
EMSCRIPTEN_KEEPALIVE const float* pg_output(int k) { return session->output(k); }
// The first sample of the next block the patch renders: where a change takes effect.
EMSCRIPTEN_KEEPALIVE double pg_clock() { return session ? static_cast<double>(session->patch().clock()) : 0.0; }
// How many times the program has allocated or freed memory so far (heapCounter, above).
EMSCRIPTEN_KEEPALIVE double pg_heap_operations() { return static_cast<double>(heapCounter.count()); }

}  // extern "C"
