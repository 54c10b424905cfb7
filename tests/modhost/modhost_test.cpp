// The modhost command line: what a user types, what comes out, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/modhost/fed_render.h"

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
    // Each pin's description on the lines under it, wrapped.
    EXPECT_NE(r.output.find("\n      Signal_In times the level, plus Add, in volts.\n"), std::string::npos) << r.output;
    Outcome j = modhost("info vol_add --json");
    EXPECT_EQ(j.status, 0);
    EXPECT_NE(j.output.find("\"id2\": \"Lev_Add_ZR2003a\""), std::string::npos);
    EXPECT_NE(j.output.find("\"description\": \"Signal_In times the level, plus Add, in volts.\""), std::string::npos);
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
    Outcome r = modhost("render vol_add --rate 8000 --pin Signal_In=2 --pin \"Level: 10=100%=10@0,-10@0.05\" "
                    "--pin \"Volume Mode=Analogue@0.08\" --samples 800 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.output;
    auto v = readF32(out);
    EXPECT_FLOAT_EQ(v[399], 0.2f);
    EXPECT_FLOAT_EQ(v[400], -0.2f);  // linear at first
    EXPECT_FLOAT_EQ(v[640], 0.2f);   // squared from 0.08 s
}

// Windows users write "x.WAV": every extension modhost reads or writes is taken in any case.
TEST(Modhost, TakesExtensionsInAnyCase) {
    const fs::path patch = scratch("Tremolo.JSON");
    fs::copy_file(ZR_SOURCE_DIR "/examples/vol_add_tremolo.json", patch, fs::copy_options::overwrite_existing);
    for (const char* name : {"upper.WAV", "upper.F32"}) {
        const fs::path out = scratch(name);
        fs::remove(out);
        Outcome r = modhost("render " + patch.string() + " --samples 64 --out " + out.string());
        EXPECT_EQ(r.status, 0) << name << ": " << r.output;
        EXPECT_TRUE(fs::exists(out)) << name;
    }
}

// A wav: input is streamed, and at another rate than the render's it is resampled: a 440 Hz
// tone written at 22050 Hz plays at 440 Hz and for its own second in a 48 kHz render.
TEST(Modhost, AWavInputAtAnotherRateKeepsItsPitchAndLength) {
    const fs::path tone = scratch("tone22k.wav"), out = scratch("resampled.f32"), late = scratch("late.f32");
    ASSERT_EQ(modhost("render vol_add --rate 22050 --pin Signal_In=sine:440:5 --seconds 1 --out " + tone.string()).status, 0);
    Outcome r = modhost("render vol_add --pin Signal_In=wav:" + tone.string() + " --seconds 1.5 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<float> v = readF32(out);
    ASSERT_EQ(v.size(), 72000u);
    // Away from the file's two ends, where the converter's filter sees the edges.
    for (int i = 500; i < 47500; ++i) ASSERT_NEAR(v[i], 0.5 * std::sin(2 * M_PI * 440 * i / 48000.0), 1e-5) << i;
    for (int i = 48000; i < 72000; ++i) ASSERT_EQ(v[i], 0.0f) << i;
    // Starting later in a timeline, the stream plays on from the clock it starts at.
    Outcome t = modhost("render vol_add --pin \"Signal_In=0@0,wav:" + tone.string() + "@0.5\" --seconds 1.5 --out " +
                        late.string());
    ASSERT_EQ(t.status, 0) << t.output;
    const std::vector<float> w = readF32(late);
    ASSERT_EQ(w.size(), v.size());
    for (size_t i = 24000; i < w.size(); ++i) ASSERT_EQ(w[i], v[i]) << i;
}

struct BadCase {
    const char* args;
    const char* says;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.args; }

// One line saying what is wrong, exit status 2, and neither the audio file nor the event log.
void expectRefusal(const std::string& args, const std::string& says) {
    const fs::path out = scratch("bad.wav"), events = scratch("bad.jsonl");
    fs::remove(out);
    fs::remove(events);
    // A case that sets --out itself (to an empty name) gets no other.
    const std::string files = (args.find("--out") == std::string::npos ? " --out " + out.string() : "") +
                              (args.find("--events") == std::string::npos ? " --events " + events.string() : "");
    const bool render = args.rfind("render", 0) == 0;
    Outcome r = modhost(args + (render ? files : ""));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(events));
}

class ModhostRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ModhostRefuses, WithOneLineAndNoFile) { expectRefusal(GetParam().args, GetParam().says); }

INSTANTIATE_TEST_SUITE_P(
    Cli, ModhostRefuses,
    ::testing::Values(BadCase{"render no_such_module", "unknown library"},
                      BadCase{"render vol_add --pin Nope=1", "no pin named 'Nope'"},
                      BadCase{"render vol_add --pin \"Volume Mode=Loud\"", "no entry of the list"},
                      BadCase{"render vol_add --pin Add=abc", "not a number"},
                      BadCase{"render vol_add --pin Add=wav:/no/such.wav", "cannot read audio file"},
                      // A value that is no number, or none a sample holds, by every way it arrives.
                      BadCase{"render vol_add --pin \"Level: 10=100%=nan\"", "'nan' is not a finite number"},
                      BadCase{"render vol_add --pin \"Level: 10=100%=1e400\"", "'1e400' is not a finite number"},
                      BadCase{"render vol_add --pin Add=1e40", "'1e40' is not a finite number within +/-3.4e39"},
                      BadCase{"render vol_add --pin \"Add=0@0,inf@0.5\"", "'inf' is not a finite number"},
                      BadCase{"render vol_add --pin Signal_In=sine:440:3e39:3e39", "does not stay within +/-3.4e39"},
                      BadCase{"render vol_add --pin Add=noise:1:-1", "noise seed '-1' is not a whole number"},
                      BadCase{"render vol_add --pin \"Volume Mode=7\"",
                              "pin 'Volume Mode': 7 is no value of the list (Linear=0, Analogue=1)"},
                      BadCase{"render multi_osc4 --pin \"Waveform 1=100\"", "(22 entries, values 0..20, 255)"},
                      BadCase{"render vol_add --block 9000", "outside 1..8192"},
                      // One rule of sample rates for every host of ours.
                      BadCase{"render vol_add --rate 800000", "sample rate 800000 Hz is not a whole number of hertz from 8000 to 384000"},
                      BadCase{"render vol_add --rate 7999", "sample rate 7999 Hz"},
                      BadCase{"render vol_add --rate 44100.5", "sample rate 44100.5 Hz"},
                      BadCase{"render vol_add --samples 9000000000000001", "too long"},
                      BadCase{"render vol_add --out \"\"", "the output file's name is empty"},
                      BadCase{"render vol_add --events \"\"", "the event log's name is empty"},
                      BadCase{"render vol_add --resume nope@1", "no module named 'nope'"},
                      BadCase{"rendr vol_add", "unknown subcommand 'rendr' (info, render, validate, bench)"},
                      BadCase{"bench vol_add --seconds 0", "a length of 0 samples times nothing"},
                      // A battery that tests nothing, or runs until stopped, would report success.
                      BadCase{"validate vol_add --seconds 0", "--seconds 0 is not a time above 0"},
                      BadCase{"validate vol_add --seconds -3", "--seconds -3 is not a time above 0"},
                      BadCase{"validate vol_add --seconds 1e9", "at most 86400 s"},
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
                              "\"description\" must be a string"},
                      // A name that names nothing: the closest name and every one there is.
                      BadCase{"render vol_add --pin \"Signal In=1\"",
                              "module 'vol_add' has no pin named 'Signal In': did you mean 'Signal_In'? (its pins: "
                              "'Signal_In', 'Level: 10=100%', 'Add', 'Out', 'Volume Mode')"},
                      BadCase{"render vol_ad",
                              "unknown library 'vol_ad', not a file nor a deliverable in " ZR_LIB_DIR ", "},
                      BadCase{"render vol_ad", ": did you mean 'vol_add'? (deliverables there: 'audio_osc_a', 'big_delay', "},
                      BadCase{"bench sine_osc", "unknown library 'sine_osc'"},
                      BadCase{"render " ZR_SOURCE_DIR "/examples/vol_add_tremolo.json --pin tremolos:Add=1",
                              "no module named 'tremolos' in the patch: did you mean 'tremolo'? (its modules: 'tremolo', "},
                      BadCase{"render " ZR_SOURCE_DIR "/examples/vol_add_tremolo.json --resume offst@1",
                              "did you mean 'offset'?"},
                      // What is no library says what it is.
                      BadCase{"render " ZR_LIB_DIR, "'" ZR_LIB_DIR "' is a folder, not a library"},
                      BadCase{"info " ZR_SOURCE_DIR "/examples/vol_add_tremolo.json",
                              "names a patch file: info takes a library (a path or a deliverable's name"},
                      BadCase{"info " ZR_SOURCE_DIR "/tests/modhost/windows_module.dll",
                              "is a Windows DLL (PE): this modhost loads Linux shared libraries (.so), modhost.exe under Wine loads DLLs"},
                      BadCase{"validate " ZR_SOURCE_DIR "/README.md", "README.md' is no library: it does not begin as a Linux shared library (ELF) does"},
                      BadCase{"info " ZR_SOURCE_DIR "/tests/modhost/no_such.so", "no_such.so': no such file"},
                      BadCase{"render " ZR_SOURCE_DIR "/tests/modhost/no_such.json", "no patch file '" ZR_SOURCE_DIR
                                                                                     "/tests/modhost/no_such.json': no such file"},
                      // Of two values for one pin one was not meant, by whatever name each came.
                      BadCase{"render vol_add --pin Add=1 --pin Add=2",
                              "pin 'vol_add:Add' is given twice ('Add=1' and 'Add=2'): give each pin one value"},
                      BadCase{"bench vol_add --pin Add=1 --pin \"#2=2\"", "is given twice ('Add=1' and '#2=2')"},
                      BadCase{"render " ZR_SOURCE_DIR "/examples/vol_add_tremolo.json --pin offset:Add=1 --pin offset:Add=2",
                              "pin 'offset:Add' is given twice"},
                      // A render the disk cannot hold is refused before it starts.
                      BadCase{"render vol_add --seconds 1e9", "': it would take 175 TiB (192000000004096 bytes), but its disk has "},
                      BadCase{"render multi_osc_out8 --seconds 1e8 --out x.f32", "it would take 140 TiB (153600000000000 bytes)"}));

// Patch files, each written out from its text: {PATCH JSON, what the refusal says}.
class ModhostRefusesPatch : public ::testing::TestWithParam<BadCase> {};

TEST_P(ModhostRefusesPatch, WithOneLineAndNoFile) {
    const fs::path patch = scratch("bad_patch.json");
    std::ofstream(patch) << GetParam().args;
    expectRefusal("render " + patch.string(), GetParam().says);
}

#define ZR_ONE_MODULE R"("modules": {"a": {"library": "vol_add"}})"
#define ZR_TWO_WIRED                                                                                  \
    R"("modules": {"a": {"library": "vol_add"}, "b": {"library": "vol_add", "pins": {"Signal_In": 1}}},)" \
    R"( "wires": [{"from": "a:Out", "to": "b:Signal_In"}])"

INSTANTIATE_TEST_SUITE_P(
    Patch, ModhostRefusesPatch,
    ::testing::Values(BadCase{"{\"rate\": 1e308, " ZR_ONE_MODULE "}", "sample rate 1e+308 Hz is not a whole number"},
                      BadCase{"{\"rate\": -48000, " ZR_ONE_MODULE "}", "sample rate -48000 Hz"},
                      BadCase{"{\"rate\": 18446744073709551617, " ZR_ONE_MODULE "}", "sample rate 1.8446744073709552e+19 Hz"},
                      BadCase{"{\"rate\": \"48000\", " ZR_ONE_MODULE "}", "\"rate\" must be a number"},
                      BadCase{"{\"block\": 64.5, " ZR_ONE_MODULE "}", "\"block\" is 64.5, not a whole number from 1 to 8192"},
                      BadCase{"{\"outputs\": [], " ZR_ONE_MODULE "}", "\"outputs\" is empty"},
                      BadCase{"{\"outputs\": [\"a:Signal_In\"], " ZR_ONE_MODULE "}", "output 'a:Signal_In' is an input pin"},
                      BadCase{"{\"rate\": 48000, \"rate\": 44100, " ZR_ONE_MODULE "}",
                              "key \"rate\" is given twice in the patch's top object"},
                      BadCase{R"({"modules": {"a": {"library": "vol_add", "pins": {"Add": 1, "Add": 2}}}})",
                              "key \"Add\" is given twice in \"pins\""},
                      BadCase{R"({"modules": {"a": {"library": "vol_add", "pins": {"Add": 1e40}}}})",
                              "'1e+40' is not a finite number"},
                      BadCase{R"({"modules": {"a": {"library": "vol_add", "pins": {"Add": "0@0,nan@0.5"}}}})",
                              "module 'a', pin 'Add': 'nan' is not a finite number"},
                      BadCase{"{" ZR_TWO_WIRED "}", "pin 'b:Signal_In' is given both a value ('1') and a wire (from 'a:Out')"},
                      BadCase{R"({"modules": {"osc": {"library": "vol_add"}}, "wires": [{"from": "oscc:Out", "to": "osc:Add"}]})",
                              "no module named 'oscc' in the patch: did you mean 'osc'? (its modules: 'osc')"},
                      BadCase{R"({"modules": {"a": {"library": "vol_add"}}, "wires": [{"from": "a:Outt", "to": "a:Add"}]})",
                              "no pin named 'Outt': did you mean 'Out'?"},
                      BadCase{R"({"modules": {"a": {"library": "vol_add"}}, "outputs": ["a:out"]})", "did you mean 'Out'?"},
                      BadCase{R"({"modules": {"a": {"library": "vol_add", "pins": {"Add": 1, "#2": 2}}}})",
                              "pin 'a:Add' is given twice ('Add=1' and '#2=2')"},
                      BadCase{R"({"modules": {"a": {"library": "vol_ad"}}})", " (the patch's folder): did you mean 'vol_add'?"}));

// Run as given, with no file named: what would write nothing is refused too.
TEST(ModhostRefusal, ARenderThatWritesNowhere) {
    Outcome r = modhost("render vol_add --seconds 1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "modhost: render writes nowhere: give --out FILE (.wav or .f32), --events FILE, or both\n");
}

// `modhost` alone: its usage, every subcommand with an example, on standard error.
TEST(ModhostRefusal, NoSubcommandPrintsTheUsage) {
    Outcome r = modhost("");
    EXPECT_EQ(r.status, 2);
    for (const char* says : {"usage: modhost SUBCOMMAND", "\n      modhost info vol_add\n", "\n      modhost render vol_add ",
                             "\n      modhost validate ", "\n      modhost bench "})
        EXPECT_NE(r.output.find(says), std::string::npos) << says << "\n" << r.output;
    FILE* stdoutOnly = popen((std::string(ZR_BIN_DIR) + "/modhost 2>/dev/null").c_str(), "r");
    EXPECT_EQ(std::fgetc(stdoutOnly), EOF) << "the usage goes to standard error";
    pclose(stdoutOnly);
}

// A missing patch file, a folder and a file that cannot be read: three faults, three lines.
TEST(ModhostRefusal, APatchThatIsAFolderOrUnreadable) {
    const fs::path folder = scratch("folder.json");
    fs::create_directories(folder);
    expectRefusal("render " + folder.string(), "'" + folder.string() + "' is a folder, not a patch file");
    const fs::path locked = scratch("locked.json");
    std::ofstream(locked) << "{}";
    fs::permissions(locked, fs::perms::none);
    // The superuser reads any file: the case means nothing there.
    if (geteuid() != 0) expectRefusal("render " + locked.string(), "cannot read patch '" + locked.string() + "': ");
    else std::cout << "(an unreadable patch not tried: running as root)\n";
    fs::permissions(locked, fs::perms::owner_all);
}

// A --pin of the command line replaces the patch file's value of its pin (given once only).
TEST(Modhost, ACommandLinePinReplacesThePatchsValue) {
    const fs::path patch = scratch("two_values.json"), out = scratch("two_values.f32");
    std::ofstream(patch) << R"({"modules": {"a": {"library": "vol_add", "pins": {"Add": 1}}}, "samples": 64})";
    ASSERT_EQ(modhost("render " + patch.string() + " --pin a:Add=3 --out " + out.string()).status, 0);
    EXPECT_FLOAT_EQ(readF32(out).at(63), 0.3f);
}

// A render whose file cannot take more (a disk that is full) stops there: one line naming the
// file and why, exit status 2, and no file written. /dev/full, behind a link of the file's
// name, is written in place (there is nothing to rename onto) and stays; nothing else is
// left in the folder.
TEST(ModhostStreams, AFullDiskStopsTheRenderAndLeavesNoFile) {
    for (const auto& [option, ext] : {std::pair{"--out", ".f32"}, {"--out", ".wav"}, {"--events", ".jsonl"}}) {
        const fs::path dir = scratch(std::string("full_") + (ext + 1));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path out = dir / (std::string("full") + ext);
        fs::create_symlink("/dev/full", out);
        Outcome r = modhost("render vol_add --pin Signal_In=sine:440:5 --seconds 10 " + std::string(option) + " " +
                            out.string());
        EXPECT_EQ(r.status, 2) << ext << ": " << r.output;
        EXPECT_NE(r.output.find("cannot write '" + out.string() + "': "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(std::strerror(ENOSPC)), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_TRUE(fs::is_symlink(out)) << ext;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << ext;
    }
}

// On a terminal a render shows its progress on standard error, one line drawn again and again
// ("\r"), taken away at the end, and then one line saying what it wrote (file, length, peak);
// piped, standard error stays empty. The render is fed from a FIFO: the line is drawn after a
// quarter second, and the render surely lasts until then.
TEST(ModhostStreams, ProgressAndWhatWasWrittenShowOnATerminalOnly) {
    const fs::path out = scratch("progress.wav"), events = scratch("progress.jsonl");
    const std::string fifo = scratch("progress.fifo").string();
    // At 8 kHz: the 8000 samples of the header's second, then the rest of the input is zeros.
    const std::vector<std::string> args = {"render", "vol_add", "--rate", "8000", "--pin", "Signal_In=wav:" + fifo,
                                           "--seconds", "2", "--out", out.string(), "--events", events.string()};
    {
        modhost_test::FedRender job(args, fifo, 8000, true);
        ASSERT_TRUE(job.feedUntilShown(" left")) << job.shown();
        job.endInput();
        const int status = job.wait();
        const std::string shown = job.shown();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
        EXPECT_NE(shown.find("%, "), std::string::npos) << shown;
        // The last drawing taken away ("\r", blanks, "\r"), then the one line ("\r\n" on a terminal).
        const std::string wrote = "wrote " + out.string() + ": 1 channel at 8000 Hz, 2 s (16000 samples), 62.6 KiB, "
                                  "peak 0.5 (-6.02 dBFS); " + events.string() + ": ";
        const size_t at = shown.find(wrote);
        ASSERT_NE(at, std::string::npos) << shown;
        EXPECT_EQ(shown.find('\n'), shown.size() - 1) << shown;
        ASSERT_GE(at, 2u);
        EXPECT_EQ(shown[at - 1], '\r');
        const size_t blanks = shown.rfind('\r', at - 2) + 1;
        EXPECT_EQ(shown.substr(blanks, at - 1 - blanks).find_first_not_of(' '), std::string::npos) << shown;
        EXPECT_GT(blanks, shown.rfind(" left")) << shown;
    }
    {
        const fs::path err = scratch("progress.err");
        modhost_test::FedRender job(args, fifo, 8000, false, err.string());
        for (int i = 0; i < 100; ++i) job.feed(64);
        job.endInput();
        const int status = job.wait();
        std::ifstream in(err);
        std::stringstream said;
        said << in.rdbuf();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.str();
        EXPECT_EQ(said.str(), "");
    }
}

// The files' folder removed while the render writes: the render says which file is gone and
// stops with exit status 2, leaving nothing. The render is fed from a FIFO, so that it is
// surely still running when the folder goes.
TEST(ModhostStreams, AFolderRemovedDuringTheRenderStopsIt) {
    const fs::path dir = scratch("vanishing"), err = scratch("vanishing.err");
    const std::string fifo = scratch("vanishing.fifo").string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "x.f32", events = dir / "x.jsonl";
    modhost_test::FedRender job({"render", "vol_add", "--rate", "8000", "--pin", "Signal_In=wav:" + fifo, "--seconds",
                                 "60", "--out", out.string(), "--events", events.string()},
                                fifo, 8000, false, err.string());
    // Both files are open once the input's header is read; some samples make them grow.
    auto opened = [&] {
        int files = 0;
        for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".part";
        return files == 2;
    };
    while (!opened()) ASSERT_TRUE(job.feed(64)) << "the render ended before it opened its files";
    fs::remove_all(dir);
    job.endInput();
    const int status = job.wait();
    std::ifstream in(err);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << text;
    // Either file may be the one found gone first: the folder's removal takes one after the other.
    const bool namesOne = text.find("cannot write '" + out.string() + "': the file is gone") != std::string::npos ||
                          text.find("cannot write '" + events.string() + "': the file is gone") != std::string::npos;
    EXPECT_TRUE(namesOne) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_FALSE(fs::exists(dir));
}

// `modhost bench`: per module, the figures of each process function it installed, each with
// the calls and samples it rests on; one JSON line per target with --json.
TEST(ModhostBench, ReportsEachInstalledFunctionWithItsCallsAndSamples) {
    // The level turns 1.0 at 0.5 s (clock 24000, a block boundary): vol_add copies from there.
    const std::string args = "bench vol_add --pin Signal_In=sine:440:5 --pin \"Level: 10=100%=5@0,10@0.5\" --seconds 1";
    Outcome j = modhost(args + " --json");
    ASSERT_EQ(j.status, 0) << j.output;
    const nlohmann::json report = nlohmann::json::parse(j.output);
    EXPECT_EQ(report["samples"], 48000);
    EXPECT_EQ(report["block"], 64);
    ASSERT_EQ(report["modules"].size(), 1u);
    const auto& m = report["modules"][0];
    EXPECT_EQ(m["name"], "vol_add");
    EXPECT_EQ(m["library"], "vol_add.so");
    std::vector<nlohmann::json> called;
    for (const auto& f : m["functions"])
        if (f["calls"].get<int>() + f["left_out_calls"].get<int>() > 0) called.push_back(f);
    ASSERT_EQ(called.size(), 2u) << m.dump();
    EXPECT_EQ(called[0]["installed_at"], 0);
    EXPECT_EQ(called[1]["installed_at"], 24000);
    EXPECT_EQ(called[1]["number"].get<int>(), called[0]["number"].get<int>() + 1);
    for (const auto& f : called) {
        EXPECT_EQ(f["calls"].get<int>() + f["left_out_calls"].get<int>(), 375) << f.dump();
        EXPECT_GT(f["ns_per_sample"].get<double>(), 0.0);
        EXPECT_GT(f["core_share"].get<double>(), 0.0);
        EXPECT_LT(f["core_share"].get<double>(), 1.0);
    }

    Outcome t = modhost(args);
    ASSERT_EQ(t.status, 0) << t.output;
    for (const char* says : {"48000 samples at 48000 Hz in blocks of 64", "vol_add (vol_add.so): ", " ns per sample, ",
                             " % of one core; ", "installed at clock 0): ", "installed at clock 24000): ", " calls, "})
        EXPECT_NE(t.output.find(says), std::string::npos) << says << "\n" << t.output;

    // Several targets: one report each, in order; bad input is refused as render refuses it.
    Outcome two = modhost("bench vol_add line_drop --seconds 0.1 --json");
    ASSERT_EQ(two.status, 0) << two.output;
    std::istringstream lines(two.output);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(nlohmann::json::parse(first)["target"], "vol_add");
    EXPECT_EQ(nlohmann::json::parse(second)["target"], "line_drop");
    Outcome bad = modhost("bench vol_add --pin Nope=1");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("no pin named 'Nope'"), std::string::npos) << bad.output;
}

// At its default inputs vol_add sleeps after its first call: the report says so, and on how
// little its figures rest, instead of passing one call off as the module's speed.
TEST(ModhostBench, SaysWhenAModuleSlept) {
    Outcome t = modhost("bench vol_add --seconds 1");
    ASSERT_EQ(t.status, 0) << t.output;
    EXPECT_NE(t.output.find("asleep for 47936 of the 48000 samples (it first slept after 64): these figures rest on "
                            "its 1 call while awake"),
              std::string::npos)
        << t.output;
    const nlohmann::json j = nlohmann::json::parse(modhost("bench vol_add --seconds 1 --json").output);
    EXPECT_EQ(j["modules"][0]["asleep_samples"], 47936);
    EXPECT_EQ(j["modules"][0]["slept_after"], 64);
    const nlohmann::json awake = nlohmann::json::parse(modhost("bench vol_add --no-sleep --seconds 1 --json").output);
    EXPECT_EQ(awake["modules"][0]["asleep_samples"], 0);
    EXPECT_TRUE(awake["modules"][0]["slept_after"].is_null());
}

}  // namespace
