// A wav: input: one channel of an audio file as a stream of sample values at the render's
// rate. The file is read block by block as the render asks for it, so that memory stays the
// same however long the file; a file at another rate is resampled on the way (libsamplerate's
// best sinc converter), so that it plays at its own pitch and length.
#ifndef HOST_PATCH_LANGUAGE_WAV_INPUT_H
#define HOST_PATCH_LANGUAGE_WAV_INPUT_H

#include <string>

#include "host/signal.h"

namespace patchlang {

// Channel 1 is the first. Throws host::Error naming the file when it cannot be read, has no
// such channel or a rate too far from the render's; a read that fails during the render
// throws from the stream. After the file's end the stream gives zeros.
host::Signal wavSignal(const std::string& path, int channel, double sampleRate);

}  // namespace patchlang

#endif
