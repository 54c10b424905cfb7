// Faust architecture file for the peer benchmarks: the class Faust generates, over Faust's own
// dsp base class and UI interface, with no audio driver or main; the benchmark drives compute().
#include <faust/dsp/dsp.h>
#include <faust/gui/UI.h>
#include <faust/gui/meta.h>

<<includeIntrinsic>>

<<includeclass>>
