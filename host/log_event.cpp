/*
 * Turns an event into a single JSON line. Keys keep their insertion order, and only a status event
 * carries a pin, by name, and a status value.
 */
#include "host/log_event.h"

#include <nlohmann/json.hpp>

namespace host {

const char* kindName(LogEvent::Kind kind) {
    switch (kind) {
    case LogEvent::Kind::Status: return "status";
    case LogEvent::Kind::Sleep: return "sleep";
    case LogEvent::Kind::Process: return "process";
    }
    return "?";
}

std::string toJsonLine(const LogEvent& e) {
    nlohmann::ordered_json j;
    j["t"] = e.t;
    j["module"] = e.module;
    j["event"] = kindName(e.kind);
    if (e.kind == LogEvent::Kind::Status) {
        j["pin"] = e.pinName;
        j["status"] = e.status;
    }
    return j.dump();
}

}  // namespace host
