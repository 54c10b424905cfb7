// The modhost command line: what a user types, what comes out, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string output;  // stdout and stderr
};

Outcome modhost(const std::string& args) {
    const std::string cmd = std::string(ZR_BIN_DIR) + "/modhost " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

fs::path scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("modhost_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

std::vector<float> readF32(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<float> v(fs::file_size(p) / 4);
    in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    return v;
}

TEST(Modhost, InfoShowsIdentityAndPins) {
    Outcome r = modhost("info vol_add");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("ZR_Vol_Add"), std::string::npos);
    EXPECT_NE(r.output.find("\"Level: 10=100%\""), std::string::npos);
    EXPECT_NE(r.output.find("Linear=0 Analogue=1"), std::string::npos);
    Outcome j = modhost("info vol_add --json");
    EXPECT_EQ(j.status, 0);
    EXPECT_NE(j.output.find("\"id2\": \"Lev_Add_ZR2003a\""), std::string::npos);
}

TEST(Modhost, RendersASineScaledByTheLevel) {
    const fs::path out = scratch("sine.f32"), events = scratch("sine.jsonl");
    Outcome r = modhost("render vol_add --pin \"Signal_In=sine:480:5\" --pin \"Level: 10=100%=5\" --samples 1000 "
                    "--out " + out.string() + " --events " + events.string());
    ASSERT_EQ(r.status, 0) << r.output;
    auto v = readF32(out);
    ASSERT_EQ(v.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(v[i], 0.25 * std::sin(2 * M_PI * 480 * i / 48000.0), 1e-6) << i;
    std::ifstream in(events);
    std::string last, line;
    while (std::getline(in, line)) last = line;
    EXPECT_EQ(last, R"({"t":0,"module":"vol_add","event":"status","pin":"Out","status":2})");
}

TEST(Modhost, StaticInputsReportStaticAndSleepOnce) {
    const fs::path events = scratch("static.jsonl");
    Outcome r = modhost("render vol_add --pin Signal_In=5 --samples 640 --events " + events.string());
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(events);
    std::stringstream all;
    all << in.rdbuf();
    const std::string log = all.str();
    EXPECT_NE(log.find(R"({"t":0,"module":"vol_add","event":"status","pin":"Out","status":1})"), std::string::npos);
    size_t sleeps = 0;
    for (size_t at = log.find("\"sleep\""); at != std::string::npos; at = log.find("\"sleep\"", at + 1)) ++sleeps;
    EXPECT_EQ(sleeps, 1u);
    EXPECT_NE(log.find(R"({"t":0,"module":"vol_add","event":"sleep"})"), std::string::npos);
}

TEST(Modhost, TimelinesAndListTexts) {
    const fs::path out = scratch("timeline.f32");
    Outcome r = modhost("render vol_add --rate 1000 --pin Signal_In=2 --pin \"Level: 10=100%=10@0,-10@0.05\" "
                    "--pin \"Volume Mode=Analogue@0.08\" --samples 100 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.output;
    auto v = readF32(out);
    EXPECT_FLOAT_EQ(v[49], 0.2f);
    EXPECT_FLOAT_EQ(v[50], -0.2f);  // linear at first
    EXPECT_FLOAT_EQ(v[80], 0.2f);   // squared from 0.08 s
}

struct BadCase {
    const char* args;
    const char* says;
};

class ModhostRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ModhostRefuses, WithOneLineAndNoFile) {
    const fs::path out = scratch("bad.wav");
    fs::remove(out);
    Outcome r = modhost(std::string(GetParam().args) + " --out " + out.string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ModhostRefuses,
    ::testing::Values(BadCase{"render no_such_module", "unknown library"},
                      BadCase{"render vol_add --pin Nope=1", "no pin named 'Nope'"},
                      BadCase{"render vol_add --pin \"Volume Mode=Loud\"", "no entry of the list"},
                      BadCase{"render vol_add --pin Add=abc", "not a number"},
                      BadCase{"render vol_add --pin Add=wav:/no/such.wav", "cannot read audio file"},
                      BadCase{"render vol_add --block 9000", "outside 1..8192"},
                      BadCase{"render vol_add --rate 800000", "outside 1..768000"},
                      BadCase{"render vol_add --samples -5", "negative length"},
                      BadCase{"render vol_add --seconds -1", "negative"},
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/cycle.json", "cycle"},
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/out_to_out.json", "it is an output"},
                      // A misspelt key would otherwise render a different patch without a word.
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/misspelt_wires.json", "unknown key \"wire\""},
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/misspelt_pins.json",
                              "module 'out': unknown key \"pin\""},
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/misspelt_wire_end.json", "unknown key \"too\""},
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/description_not_text.json",
                              "\"description\" must be a string"}));

}  // namespace
