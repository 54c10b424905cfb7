// Helpers that fill a pin-declaration record; each writes only the fields its pin needs.
#ifndef FRAME_PIN_DECLARATION_H
#define FRAME_PIN_DECLARATION_H

#include <cstdint>

#include "kit/se_abi.h"

namespace frame {

inline void declarePin(SEPinProperties* p, void* variable, int32_t direction, int32_t datatype,
                       const char* name, const char* defaultValue, const char* listOrRange,
                       int32_t flags) {
    p->variableAddress = variable;
    p->direction = direction;
    p->datatype = datatype;
    p->name = name;
    p->defaultValue = defaultValue;
    p->listOrRange = listOrRange;
    p->flags = flags;
}

// An audio pin; default and range texts are in panel units (10 x the sample value).
inline void audioPin(SEPinProperties* p, float** buffer, int32_t direction, const char* name,
                     const char* defaultValue = nullptr, const char* range = nullptr,
                     int32_t flags = 0) {
    declarePin(p, buffer, direction, SE_DT_FSAMPLE, name, defaultValue, range, flags);
}

inline void audioIn(SEPinProperties* p, float** buffer, const char* name,
                    const char* defaultValue = nullptr, const char* range = nullptr,
                    int32_t flags = 0) {
    audioPin(p, buffer, SE_DIR_IN, name, defaultValue, range, flags);
}

inline void audioOut(SEPinProperties* p, float** buffer, const char* name,
                     const char* defaultValue = nullptr) {
    audioPin(p, buffer, SE_DIR_OUT, name, defaultValue, nullptr, 0);
}

// A list pin bound to a 16-bit member; the default is the value of the default entry.
inline void listPin(SEPinProperties* p, int16_t* variable, const char* name,
                    const char* defaultValue, const char* list, int32_t direction = SE_DIR_IN) {
    declarePin(p, variable, direction, SE_DT_LIST, name, defaultValue, list, 0);
}

// A link pin bound to a pointer-sized member: an input reads the value the host copies in, an
// output's module writes it and transmits a status on the pin (kit/se_abi.h).
inline void linkPin(SEPinProperties* p, intptr_t* variable, const char* name,
                    int32_t direction = SE_DIR_IN) {
    declarePin(p, variable, direction, SE_DT_LINK, name, nullptr, nullptr, 0);
}

}  // namespace frame

#endif
