// Replays every stored fuzz input through the code it was found for: none may crash, and in the
// sanitizer builds none may read outside its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/support/core_inspection.h"

using namespace win32;

namespace {

using Replay = void (*)(const std::uint8_t* data, std::size_t size);

struct Corpus {
    const char* folder;  // under tests/fuzz_corpus
    Replay replay;
};

const Corpus kCorpora[] = {
    {"bmp",
     [](const std::uint8_t* data, std::size_t size) {
         win32::core::Bitmap b;
         if (win32::core::DecodeBmp(data, size, &b)) {
             EXPECT_EQ(b.pixels.size(), static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
         }
     }},
    {"cursor",
     [](const std::uint8_t* data, std::size_t size) {
         std::vector<win32::core::IconImage> images;
         if (win32::core::DecodeIconFile(data, size, &images)) {
             EXPECT_FALSE(images.empty());
         }
         win32::core::CursorAnimation cursor;
         if (win32::core::DecodeCursorFile(data, size, &cursor)) {
             for (const auto& step : cursor.steps) EXPECT_LT(static_cast<std::size_t>(step.frame), cursor.frames.size());
         }
     }},
    {"image",
     [](const std::uint8_t* data, std::size_t size) {
         win32::core::Bitmap b;
         if (win32::core::DecodeImage(data, size, &b) == win32::core::DecodeStatus::Ok) {
             EXPECT_EQ(b.pixels.size(), static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
         }
     }},
    {"registry",
     [](const std::uint8_t* data, std::size_t size) {
         namespace reg = win32::core::registry;
         const reg::Parsed read = reg::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
         const reg::Parsed again = reg::Parse(reg::Serialise(read.hive));
         EXPECT_FALSE(again.damaged);
         EXPECT_TRUE(again.hive == read.hive);
     }},
};

TEST(FuzzCorpus, EveryStoredInputReplaysCleanly) {
    for (const Corpus& corpus : kCorpora) {
        const auto folder = std::filesystem::path(LUMATROVE_FUZZ_CORPUS) / corpus.folder;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        EXPECT_FALSE(std::filesystem::is_empty(folder)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            corpus.replay(bytes.data(), bytes.size());
        }
    }
}

}  // namespace
