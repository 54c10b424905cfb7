// What a keyboard plays into an oscillator plug-in: MIDI bytes read as a monophonic keyboard
// with last-note priority. Nothing here allocates, so it runs inside run().
//
// - Bytes are read as MIDI 1.0 reads a stream: a channel status byte, then its data bytes;
//   data bytes without a status byte use the last channel status (running status, also from
//   one event to the next); SysEx (F0 .. F7) and the system common messages are skipped and
//   end the running status; real-time bytes (F8 .. FF) are skipped anywhere. A message cut
//   short at the end of its event is dropped: each event starts afresh.
// - The channel: 0 is omni, 1..16 listens to that channel only.
// - Note on (velocity 0: note off) and note off keep a stack of the held keys: the last key
//   pressed sounds; releasing it returns to the one pressed before it still held. A note off
//   for a key not held is ignored. With no key held the note stays the last one played, so
//   the pitch holds; before the first note it is 69 (A4: no transposition).
// - Pitch bend: 14 bits, 8192 the centre; the wheel's ends are exactly -range and +range
//   semitones (the lower half is divided by 8192, the upper by 8191).
// - Controllers 120 (all sound off) and 123 (all notes off) release every key; 121 (reset
//   all controllers) centres the bend.
#ifndef LV2_NOTE_INPUT_H
#define LV2_NOTE_INPUT_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace bridge {

class NoteInput {
public:
    static constexpr int kNoTransposition = 69;
    static constexpr int kBendCentre = 8192;

    // Forgets every key, the bend and the running status (a fresh activation).
    void reset();
    // Reads one event's bytes. Returns true when the note, the bend or the held state changed.
    bool read(const uint8_t* bytes, size_t size, int channel);

    int note() const { return note_; }
    bool held() const { return count_ > 0; }
    int bend() const { return bend_; }
    // The transposition in semitones: (note - 69) plus the bend.
    double semitones(double bendRange) const;

private:
    bool message(uint8_t status, const uint8_t* data, int channel);
    bool press(uint8_t key);
    bool release(uint8_t key);
    bool releaseAll();

    std::array<uint8_t, 128> keys_{};  // held keys, the last pressed at count_ - 1
    int count_ = 0;
    int note_ = kNoTransposition;
    int bend_ = kBendCentre;
    uint8_t runningStatus_ = 0;  // the last channel status byte, 0 for none
};

}  // namespace bridge

#endif
