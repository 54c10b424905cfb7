// Readable names for parameterised cases: a case's description with every character that
// GoogleTest does not allow in a name replaced by '_'.
#ifndef TESTS_BIG_DELAY_TEST_NAME_H
#define TESTS_BIG_DELAY_TEST_NAME_H

#include <cctype>
#include <string>

namespace bigdelaytest {

inline std::string testName(const char* what) {
    std::string name;
    for (const char* p = what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

}  // namespace bigdelaytest

#endif
