// Replays the inputs the fuzzer once found faults with: each must load or be
// refused cleanly, and what loads must save and read back to itself.
#include "SpriteRoundTrip.h"

#include "FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzRegressions, KeptInputsHoldTheRoundTrip)
{
    const std::filesystem::path dir = std::filesystem::path(KAVRIN_TEST_DATA) / "fuzz-regressions";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no kept inputs";
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename().string().front() == '.')
            continue;
        const std::vector<std::uint8_t> bytes = ReadWholeFile(entry.path().string());
        EXPECT_EQ(CheckLoadSaveReload(bytes.data(), bytes.size()), "") << entry.path().filename();
    }
}
