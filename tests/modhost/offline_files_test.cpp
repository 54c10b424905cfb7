// The files a render writes, below modhost: a WAV past what a plain WAV's header counts goes
// out as RF64 (and one that ends short of it as a plain WAV), each file has a temporary name
// until it is complete, and a render that cannot fit on its disk is refused with both sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <sndfile.h>

#include "host/error.h"
#include "host/offline/audio_io.h"
#include "host/offline/disk_room.h"
#include "host/offline/staged_path.h"

namespace {

namespace fs = std::filesystem;

// The tests' folders go at the end of the program.
class RemoveScratch : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("offline_files_test_" + std::to_string(getpid())), ec);
    }
};
const auto* const kRemoveScratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

// A file in a folder of the test's own.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("offline_files_test_" + std::to_string(getpid())) /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir / name;
}

std::string firstBytes(const fs::path& p, size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    return s;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two channels of distinct ramps, written through the writer in uneven blocks and read back
// by libsndfile whole.
void writeAndReadBack(const fs::path& path, int64_t plannedFrames, bool rf64, const char* header) {
    constexpr int kFrames = 1000;
    std::vector<float> a(kFrames), b(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        a[i] = static_cast<float>(i) / kFrames;
        b[i] = -static_cast<float>(i) / (2 * kFrames);
    }
    {
        offline::AudioWriter w(path.string(), 2, 48000, plannedFrames);
        EXPECT_EQ(w.rf64(), rf64);
        for (int at = 0; at < kFrames; at += 300) {
            const int count = std::min(300, kFrames - at);
            w.write({a.data() + at, b.data() + at}, count);
        }
        EXPECT_FALSE(fs::exists(path)) << "named before it is complete";
        w.finish();
        w.commit();
        EXPECT_FLOAT_EQ(w.peak(), a.back());
    }
    EXPECT_EQ(firstBytes(path, 4), header);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, kFrames);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    std::vector<float> back(2 * kFrames + 2);
    EXPECT_EQ(sf_readf_float(f, back.data(), kFrames + 1), kFrames);
    sf_close(f);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(back[2 * i], a[i]) << i;
        ASSERT_EQ(back[2 * i + 1], b[i]) << i;
    }
}

TEST(OfflineFiles, AWavPlannedPast4GiBIsWrittenAsRf64AndEndingShortAsAPlainWav) {
    // An hour of eight outputs at 48 kHz: 5.5 GB, past a plain WAV's 32-bit sizes.
    EXPECT_TRUE(offline::AudioWriter::needsRf64(offline::AudioWriter::bytesFor("x.wav", 8, 3600LL * 48000)));
    EXPECT_FALSE(offline::AudioWriter::needsRf64(offline::AudioWriter::bytesFor("x.wav", 8, 2700LL * 48000)));
    // The RF64 writer on a file of a thousand frames: it reads back whole, and as the plain
    // WAV it became on closing short of 4 GiB.
    writeAndReadBack(scratch("planned_long.wav"), int64_t{1} << 31, true, "RIFF");
    writeAndReadBack(scratch("short.wav"), 1000, false, "RIFF");
}

TEST(OfflineFiles, ARenderTheDiskCannotHoldIsRefusedWithBothSizes) {
    EXPECT_EQ(offline::roomRefusal("x.wav", 1000, 1000), "");
    EXPECT_EQ(offline::roomRefusal("x.wav", 5529600112ull, 3ull << 30),
              "cannot write 'x.wav': it would take 5.15 GiB (5529600112 bytes), but its disk has 3.00 GiB free");
    EXPECT_EQ(offline::sizeText(512), "512 B");
    EXPECT_EQ(offline::sizeText(1536), "1.50 KiB");
    EXPECT_EQ(offline::sizeText(200ull << 40), "200 TiB");
    // On the real disk: more than any disk holds, and a device, which has no such figure.
    EXPECT_THROW(offline::requireRoom(scratch("huge.f32").string(), ~uint64_t{0}), host::Error);
    EXPECT_NO_THROW(offline::requireRoom(scratch("small.f32").string(), 1));
    EXPECT_NO_THROW(offline::requireRoom("/dev/null", ~uint64_t{0}));
}

// A file keeps a temporary name until it is complete; a file of that name before stays until
// the new one replaces it, and a link keeps pointing where it did.
TEST(OfflineFiles, AFileIsNamedOnlyWhenComplete) {
    const fs::path path = scratch("staged.f32");
    std::ofstream(path) << "the older file";
    {
        offline::StagedPath staged(path.string());
        EXPECT_NE(staged.writing(), path.string());
        EXPECT_EQ(fs::path(staged.writing()).parent_path(), path.parent_path());
        std::ofstream(staged.writing()) << "half of a new one";
    }  // given up: what it wrote goes, the older file stays
    EXPECT_EQ(contents(path), "the older file");
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
    {
        offline::StagedPath staged(path.string());
        std::ofstream(staged.writing()) << "a new one";
        staged.commit();
    }
    EXPECT_EQ(contents(path), "a new one");
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);

    const fs::path target = scratch("target.f32"), link = scratch("link.f32");
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    {
        offline::StagedPath staged(link.string());
        std::ofstream(staged.writing()) << "new";
        staged.commit();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");

    // A device is written in place, and left where it is whatever happens.
    {
        offline::StagedPath device("/dev/null");
        EXPECT_TRUE(device.inPlace());
        EXPECT_EQ(device.writing(), "/dev/null");
    }
    EXPECT_TRUE(fs::exists("/dev/null"));
}

}  // namespace
