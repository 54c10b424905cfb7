/*
 * Walks the host's sequence once, forward, without copying event bodies. Between calls at_ is
 * either null or at a complete, non-empty MIDI event, because next() and a constructor that
 * accepts the sequence both finish with skipToMidi(). The bytes handed out point into the host's
 * buffer and last only as long as it does.
 */
#include "lv2/midi_events.h"

#include <algorithm>
#include <cstring>

#include <lv2/atom/util.h>

namespace bridge {

MidiEvents::MidiEvents(const LV2_Atom_Sequence* sequence, LV2_URID sequenceType, LV2_URID midiEvent, uint32_t frames)
    : midiEvent_(midiEvent), lastFrame_(frames > 0 ? frames - 1 : 0) {
    if (sequence == nullptr || midiEvent == 0 || frames == 0) return;
    if (sequence->atom.type != sequenceType || sequence->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
    // Time stamps are read as frames, what every host sends an instrument.
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
    at_ = body + sizeof(LV2_Atom_Sequence_Body);
    end_ = body + sequence->atom.size;
    skipToMidi();
}

void MidiEvents::skipToMidi() {
    while (at_ != nullptr) {
        if (static_cast<size_t>(end_ - at_) < sizeof(LV2_Atom_Event)) {
            at_ = nullptr;
            return;
        }
        LV2_Atom_Event head;
        std::memcpy(&head, at_, sizeof head);
        // The check above guarantees room for the head, so this subtraction cannot wrap, however
        // large the claimed size.
        if (static_cast<size_t>(end_ - at_) - sizeof head < head.body.size) {
            at_ = nullptr;
            return;
        }
        if (head.body.type == midiEvent_ && head.body.size > 0) return;
        advance(head);
    }
}

void MidiEvents::advance(const LV2_Atom_Event& head) {
    // Events are padded to 8 bytes; the last one's padding may lie past the sequence.
    const size_t step = lv2_atom_pad_size(static_cast<uint32_t>(sizeof head)) + lv2_atom_pad_size(head.body.size);
    // A 3-byte message steps 16 + 8 = 24 bytes; as an unpadded last event it has only 19 left, so
    // reading ends.
    at_ = step < static_cast<size_t>(end_ - at_) ? at_ + step : nullptr;
}

bool MidiEvents::next(uint32_t frameEnd, Event& event) {
    if (at_ == nullptr) return false;
    LV2_Atom_Event head;
    std::memcpy(&head, at_, sizeof head);
    const int64_t stamp = head.time.frames;
    // With 64 frames and previous_ at 10, a stamp of 5 becomes 10 and one of 100 becomes 63.
    const auto frame = static_cast<uint32_t>(std::clamp<int64_t>(stamp, previous_, lastFrame_));
    // The event stays unread for a later call with a larger frameEnd.
    if (frame >= frameEnd) return false;
    previous_ = frame;
    event = Event{frame, at_ + sizeof head, head.body.size};
    advance(head);
    skipToMidi();
    return true;
}

}  // namespace bridge
