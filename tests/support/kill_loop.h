// Writes interrupted at random moments: a child process saves an image or writes a setting over
// and over, alternating between two contents, and is killed (SIGKILL) after a random delay; after
// every kill the target must hold one complete content, and the leftovers of the killed writes are
// counted. Used by the tests with a few kills and by the robustness tool with hundreds.
#pragma once

#include <cstddef>
#include <string>

namespace support {

enum class Writer {
    ImageSave,           // SaveBitmapFile of a 32-bit image, replacing its file
    LongNamedImageSave,  // the same to a name of 247 bytes, beside which no longer name fits
    SettingsWrite,       // RegSetValueExA of a value of text
};

struct KillLoopFigures {
    int killsTried = 0;
    int tornTargets = 0;             // targets that held neither complete content
    std::size_t mostLeftovers = 0;   // leftovers seen after one kill, at most
    std::size_t leftoversAtEnd = 0;  // after one more write that was not killed
};

// Runs the loop in folder (which must exist and be empty), with the settings store there for
// SettingsWrite, on contents of about `bytes` bytes. Meant for a process with no windows: it forks.
KillLoopFigures RunKillLoop(Writer writer, const std::string& folder, int kills, unsigned seed, std::size_t bytes);

}  // namespace support
