/*
 * Turns a MIDI byte stream into the state of a monophonic keyboard: the sounding note, the bend
 * and whether a key is down. read() assembles channel messages and hands them to message(), which
 * filters by channel and updates that state; semitones() turns it into a transposition. The state
 * and the running status carry over from call to call until reset().
 */
#include "lv2/note_input.h"

namespace bridge {

namespace {

// Data bytes of a channel message: program change and channel pressure take one.
int dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

void NoteInput::reset() {
    count_ = 0;
    note_ = kNoTransposition;
    bend_ = kBendCentre;
    runningStatus_ = 0;
}

double NoteInput::semitones(double bendRange) const {
    const int offset = bend_ - kBendCentre;
    // At a range of 2, a bend of 4096 has offset -4096 and gives exactly -1 semitone; 16383 has
    // offset 8191 and gives +2.
    const double bend = bendRange * offset / (offset < 0 ? 8192.0 : 8191.0);
    return (note_ - kNoTransposition) + bend;
}

bool NoteInput::read(const uint8_t* bytes, size_t size, int channel) {
    bool changed = false;
    bool skipping = false;  // inside SysEx or a system common message: data bytes go
    uint8_t data[2] = {0, 0};
    int have = 0;
    for (size_t k = 0; k < size; ++k) {
        const uint8_t b = bytes[k];
        // Skipped before any state is touched, so a real-time byte between two data bytes does not
        // break up the message.
        if (b >= 0xF8) continue;
        if (b >= 0xF0) {
            // SysEx and system common end the running status; F7 ends a SysEx.
            runningStatus_ = 0;
            skipping = b != 0xF7;
            have = 0;
            continue;
        }
        if (b >= 0x80) {
            runningStatus_ = b;
            skipping = false;
            have = 0;
            continue;
        }
        if (skipping || runningStatus_ == 0) continue;
        data[have++] = b;
        if (have < dataBytesOf(runningStatus_)) continue;
        have = 0;
        // message() stands first so that it runs even when changed is already true. The status is
        // kept: 90 3C 64 40 64 presses keys 60 and 64.
        changed = message(runningStatus_, data, channel) || changed;
    }
    return changed;
}

bool NoteInput::message(uint8_t status, const uint8_t* data, int channel) {
    if (channel >= 1 && channel <= 16 && (status & 0x0F) != channel - 1) return false;
    switch (status & 0xF0) {
    case 0x90: return data[1] > 0 ? press(data[0]) : release(data[0]);
    case 0x80: return release(data[0]);
    case 0xE0: {
        // The low seven bits come first: 00 40 gives 64 << 7 = 8192, the centre.
        const int bend = data[0] | (data[1] << 7);
        const bool changed = bend != bend_;
        bend_ = bend;
        return changed;
    }
    case 0xB0:
        if (data[0] == 120 || data[0] == 123) return releaseAll();
        if (data[0] == 121 && bend_ != kBendCentre) {
            bend_ = kBendCentre;
            return true;
        }
        return false;
    default: return false;
    }
}

bool NoteInput::press(uint8_t key) {
    // A key pressed again moves to the top.
    int k = 0;
    while (k < count_ && keys_[static_cast<size_t>(k)] != key) ++k;
    for (; k + 1 < count_; ++k) keys_[static_cast<size_t>(k)] = keys_[static_cast<size_t>(k + 1)];
    // k is the old count less one if the key was found, else the old count. Data bytes are below
    // 128 and no key is stored twice, so the 128 places suffice.
    count_ = k;
    keys_[static_cast<size_t>(count_++)] = key;
    const bool changed = note_ != key || count_ == 1;
    note_ = key;
    return changed;
}

bool NoteInput::release(uint8_t key) {
    int k = 0;
    while (k < count_ && keys_[static_cast<size_t>(k)] != key) ++k;
    if (k == count_) return false;
    for (; k + 1 < count_; ++k) keys_[static_cast<size_t>(k)] = keys_[static_cast<size_t>(k + 1)];
    --count_;
    if (count_ > 0) note_ = keys_[static_cast<size_t>(count_ - 1)];
    return true;
}

bool NoteInput::releaseAll() {
    const bool changed = count_ > 0;
    count_ = 0;
    return changed;
}

}  // namespace bridge
