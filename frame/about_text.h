// Assembles an about text: title, version line with the maker notice, help lines, usage terms.
#ifndef FRAME_ABOUT_TEXT_H
#define FRAME_ABOUT_TEXT_H

#include <initializer_list>
#include <string>

namespace frame {

inline constexpr const char* kMakerNotice = " by ZR (ZR modules for SynthEdit)";
inline constexpr const char* kUsageTerms =
    "Free to use in any SynthEdit project, commercial or not. The module comes as it is, "
    "without warranty of any kind; redistribute it only unchanged and with this text.";

// Lines are separated by a single line feed; without help lines the empty line after the
// version line leads straight to the usage terms.
inline std::string aboutText(const char* title, const char* version,
                             std::initializer_list<const char*> helpLines) {
    std::string text = std::string(title) + "\n" + version + kMakerNotice + "\n\n";
    if (helpLines.size() > 0) {
        for (const char* line : helpLines) text += std::string(line) + "\n";
        text += "\n";
    }
    text += kUsageTerms;
    return text;
}

}  // namespace frame

#endif
