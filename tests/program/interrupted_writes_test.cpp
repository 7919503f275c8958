// Saves and settings writes killed at random moments: the target is always one complete file and
// the leftovers of the killed writes do not pile up. The robustness tool runs the same loops with
// hundreds of kills.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/kill_loop.h"

namespace {

constexpr int kKills = 25;

class InterruptedWrites : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumatrove-kills-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = old;
    }
    void TearDown() override {
        if (savedConfig_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }
    void Check(support::Writer writer) {
        support::KillLoopFigures figures = support::RunKillLoop(writer, folder_, kKills, 20261220, 64 * 1024);
        EXPECT_EQ(figures.killsTried, kKills);
        EXPECT_EQ(figures.tornTargets, 0);
        EXPECT_LE(figures.mostLeftovers, 1u) << "leftovers pile up";
        EXPECT_EQ(figures.leftoversAtEnd, 0u);
    }
    std::string folder_;
    std::string savedConfig_;
};

TEST_F(InterruptedWrites, AKilledSaveLeavesTheOldOrTheNewFileAndAtMostOneLeftover) { Check(support::Writer::ImageSave); }

TEST_F(InterruptedWrites, AKilledSaveOfALongNameLeavesTheOldOrTheNewFileAndAtMostOneLeftover) {
    Check(support::Writer::LongNamedImageSave);
}

TEST_F(InterruptedWrites, AKilledSettingsWriteLeavesTheOldOrTheNewStoreAndAtMostOneLeftover) {
    Check(support::Writer::SettingsWrite);
}

}  // namespace
