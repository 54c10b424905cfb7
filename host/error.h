#ifndef HOST_ERROR_H
#define HOST_ERROR_H

#include <stdexcept>
#include <string>

namespace host {

// Any refusal of the host: bad library, pin, value, wiring. The message is one clear line.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace host

#endif
