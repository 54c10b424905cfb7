// modhost renders a fixed value a module does not take as it is, as given (it is the exact
// tool), and warns of it on standard error, one line: an audio value outside its pin's
// declared range, a delay time beyond what the module reaches in the current unit at the
// render's rate (there the reach, not the pin's range, is what the module takes).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("modhost_warnings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

struct Outcome {
    int status;
    std::string err;  // standard error only
};

Outcome modhostErr(const std::string& args) {
    const fs::path errFile = scratch("stderr.txt");
    const int rc = std::system((std::string(ZR_BIN_DIR) + "/modhost " + args + " >/dev/null 2>" + errFile.string()).c_str());
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, err.str()};
}

struct WarnCase {
    const char* args;
    const char* says;  // "" for no warning
};
void PrintTo(const WarnCase& c, std::ostream* os) { *os << c.args; }

class ModhostWarns : public ::testing::TestWithParam<WarnCase> {};

TEST_P(ModhostWarns, OneLineAndRendersAsGiven) {
    const fs::path out = scratch("warned.f32");
    fs::remove(out);
    const Outcome r = modhostErr(std::string("render ") + GetParam().args + " --out " + out.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(out));
    const std::string says = GetParam().says;
    if (says.empty()) {
        EXPECT_EQ(r.err, "");
        return;
    }
    EXPECT_EQ(r.err.rfind("modhost: warning: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ModhostWarns,
    ::testing::Values(
        WarnCase{"big_delay --pin Active=ON --pin Delay_Time=175 --samples 64",
                 "module 'big_delay', pin 'Delay_Time': 175 lies beyond what the module reaches, 0 to 174.76263 "
                 "(Time(s) at 48000 Hz): the delay wraps (rendered as given)"},
        WarnCase{"big_delay --rate 48001 --pin Delay_Time=350 --samples 64", "0 to 349.518 (Time(s) at 48001 Hz)"},
        WarnCase{"big_delay --pin \"Time Mode=Samples\" --pin Delay_Time=-5 --samples 64",
                 "-5 lies beyond what the module reaches, 0 to 8388607 (Samples at 48000 Hz)"},
        // Only the stretch whose unit it passes: Time(s) from 0.5 s.
        WarnCase{"big_delay --pin \"Time Mode=Time(ms)@0,Time(s)@0.5\" --pin Delay_Time=300 --seconds 1",
                 "300 lies beyond what the module reaches, 0 to 174.76263 (Time(s) at 48000 Hz)"},
        // Beyond the pin's 0..174 but within what the module reaches: no warning.
        WarnCase{"big_delay --pin \"Time Mode=Time(ms)\" --pin Delay_Time=300 --samples 64", ""},
        WarnCase{"big_delay --rate 44100 --pin Delay_Time=190 --samples 64", ""},
        WarnCase{"big_delay --pin Delay_Time=175@2 --seconds 1", ""},  // after the render's end
        WarnCase{"line_drop --pin \"Fade Time(s)=12\" --samples 64",
                 "module 'line_drop', pin 'Fade Time(s)': 12 lies outside the pin's range, 0 to 10 (rendered as given)"},
        WarnCase{"line_drop --pin \"Drop Out Level (10=100%)=-0.01@0,1@0.001\" --samples 64", "-0.01 lies outside"},
        WarnCase{"line_drop --pin \"Fade Time(s)=sine:1:20\" --samples 64", ""},  // a stream is not fixed
        WarnCase{"line_drop --pin \"Fade Time(s)=10\" --samples 64", ""}));

// Given as it is: 175 s at 48 kHz wraps through the memory to an echo after 11392 samples.
TEST(ModhostWarns, TheValueIsRenderedAsItWraps) {
    const fs::path out = scratch("wraps.f32");
    const Outcome r = modhostErr("render big_delay --pin Active=ON --pin Mode=0 --pin \"Audio_In=10@0,0@0.00002\" "
                             "--pin Delay_Time=175 --samples 12000 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out, std::ios::binary);
    std::vector<float> v(fs::file_size(out) / 4);
    in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    ASSERT_EQ(v.size(), 12000u);
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i == 11392 ? 1.0f : 0.0f) << i;
}

}  // namespace
