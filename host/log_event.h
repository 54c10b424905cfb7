#ifndef HOST_LOG_EVENT_H
#define HOST_LOG_EVENT_H

#include <cstdint>
#include <string>

namespace host {

// One thing a module told the host.
struct LogEvent {
    enum class Kind { Status, Sleep, Process };
    int64_t t = 0;           // sample clock
    std::string module;
    Kind kind = Kind::Status;
    int pin = -1;            // Status only
    std::string pinName;     // Status only
    int status = 0;          // Status only

    bool operator==(const LogEvent&) const = default;
};

const char* kindName(LogEvent::Kind kind);
// One JSON object on one line: {"t":..,"module":..,"event":..[,"pin":..,"status":..]}
std::string toJsonLine(const LogEvent& e);

}  // namespace host

#endif
