// The MIDI events of one run() read from the host's atom sequence, in order, without trusting
// what the sequence claims: an event whose body reaches past the sequence ends the reading, a
// frame before the previous event's counts as the previous one's, and a frame past the run as
// its last frame, so that every event lands inside the run in the order the host gave.
#ifndef LV2_MIDI_EVENTS_H
#define LV2_MIDI_EVENTS_H

#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

namespace bridge {

class MidiEvents {
public:
    // `sequence` may be null (no port connected); `midiEvent` 0 (no URID map) reads nothing.
    MidiEvents(const LV2_Atom_Sequence* sequence, LV2_URID sequenceType, LV2_URID midiEvent, uint32_t frames);

    struct Event {
        uint32_t frame;
        const uint8_t* bytes;
        uint32_t size;
    };
    // The next MIDI event at a frame before `frameEnd`; false when there is none.
    bool next(uint32_t frameEnd, Event& event);

private:
    void skipToMidi();
    void advance(const LV2_Atom_Event& head);

    const uint8_t* at_ = nullptr;   // the next event, or null
    const uint8_t* end_ = nullptr;  // the sequence body's end
    LV2_URID midiEvent_;
    uint32_t lastFrame_;            // the run's last frame
    uint32_t previous_ = 0;
};

}  // namespace bridge

#endif
