// Running out of memory inside a conversion (the colour reduction of a big screen needs a lot at
// once) fails that one save or copy with its message; the program goes on. The test program's
// allocator refuses large blocks while a test asks it to, so the real conversion code throws.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "output/clipboard_copy_win32.h"
#include "output/image_saver.h"

namespace {

std::atomic<bool> refuseLargeBlocks{false};
constexpr std::size_t kLargeBlock = 64 * 1024;  // bytes

}  // namespace

// Replaces the program's allocator for this test program only; everything else allocates as usual.
void* operator new(std::size_t size) {
    if (refuseLargeBlocks && size >= kLargeBlock) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zel {
namespace {

// A picture with many colours, so the reduction really has work (and memory) to ask for.
ImageHandle NoisyImage(int width, int height) {
    std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 3);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : rows) {
        state = state * 1664525u + 1013904223u;
        b = std::uint8_t(state >> 24);
    }
    return ImageFromRows24(width, height, rows.data(), std::ptrdiff_t(width) * 3);
}

class Refusing {
public:
    Refusing() { refuseLargeBlocks = true; }
    ~Refusing() { refuseLargeBlocks = false; }
};

TEST(OutOfMemory, AReducedCopyFailsAndTheClipboardKeepsWhatItHad) {
    ImageBuffer image;
    image.adopt(NoisyImage(400, 300));
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    bool copied = true;
    {
        Refusing refusing;
        copied = CopyImageToClipboard(image, true);
    }
    EXPECT_FALSE(copied);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    // Memory is back: the same copy now works.
    EXPECT_TRUE(CopyImageToClipboard(image, true));
}

// The 256-colour save runs out in the colour reduction; the full-colour PNG of a picture large
// enough to be tried and deflated in parts runs out in the trials, on the helper threads as well
// as on the caller's.
TEST(OutOfMemory, AnOutOfMemorySaveShowsTheFailedMessageAndKeepsTheNumber) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "zel_out_of_memory";
    const struct { const char* name; FormatCode format; int width, height; } rows[] = {
        {"PNG, 256 colours", kFormatPng | kDepth8Index, 400, 300},
        {"PNG, full colour, tried and deflated in parts", kFormatPng | kDepth24, 1100, 600},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string folder = dir.string() + "\\";

        Settings settings;
        settings.resetToFirstRun(folder.c_str());
        settings.resetSequenceAtStart = 0;
        settings.sequenceNumber = 4;
        settings.currentFormat = row.format;
        ImageSaver saver;
        saver.services.enterFolder = [](const char*) { return true; };
        saver.services.loadString = [](int id) { return id == kTextSaveFailed ? std::string("failed") : std::string(); };
        ASSERT_TRUE(saver.bind(settings, folder.c_str()));
        ImageBuffer image;
        image.adopt(NoisyImage(row.width, row.height));
        bool saved = true;
        {
            Refusing refusing;
            saved = saver.saveSequential(image);
        }
        EXPECT_FALSE(saved);
        EXPECT_STREQ(saver.message(), "failed");
        EXPECT_EQ(settings.sequenceNumber, 4);
        EXPECT_TRUE(fs::is_empty(dir)) << "no image and no temporary file";
        // Memory is back: the same save now works, helpers and all.
        EXPECT_TRUE(saver.saveSequential(image));
        EXPECT_EQ(settings.sequenceNumber, 5);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zel
