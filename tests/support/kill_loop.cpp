/*
 * Measures whether a file write survives being killed part-way. A Subject bundles one kind of
 * write with its check, made by ImageSubject or SettingsSubject, and RunKillLoop drives it without
 * knowing which. In each round a forked child writes two contents in turn until SIGKILL, and the
 * parent then checks the target and counts leftover names. The parent must reap the child before
 * checking, so that nothing is still writing.
 */
#include "tests/support/kill_loop.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "storage/bitmap_files.h"
#include "tests/support/core_inspection.h"

using namespace win32;

namespace support {

namespace {

constexpr const char* kKey = "Software\\Loop";

// A file that cannot be opened reads as an empty string, so a missing target fails the
// completeness checks.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t CountNamesWith(const std::string& folder, const std::string& mark) {
    // A folder that cannot be opened leaves dir null, which counts as 0 names.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    std::size_t count = 0;
    while (const dirent* entry = dir ? readdir(dir.get()) : nullptr)
        if (std::string(entry->d_name).find(mark) != std::string::npos) ++count;
    return count;
}

// One writer: write(n) writes content n % 2, complete() tells whether the target holds a whole
// content, and names with leftoverMark beside the target are what interrupted writes left.
struct Subject {
    std::function<bool(int)> write;
    std::function<bool()> complete;
    std::string leftoverMark;
    std::string target;
};

// 81 kana and the extension.
std::string LongName() {
    std::string name;
    // Each character takes three bytes in UTF-8, so the name is 81 * 3 + 4 = 247 bytes long.
    for (int i = 0; i < 81; ++i) name += "\xe3\x81\x82";
    return name + ".bmp";
}

Subject ImageSubject(const std::string& folder, const std::string& name, std::size_t bytes) {
    // Four bytes a pixel: 1000000 bytes give a side of 500. The side is at least 1.
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(bytes) / 4)));
    // Shared ownership lets the copies of the write function use the same bitmaps.
    auto bitmaps = std::make_shared<std::vector<HBITMAP>>();
    for (COLORREF tint : {0x102030u, 0x605040u}) {
        HBITMAP bitmap = CreateBitmap(side, side, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ start = SelectObject(dc, bitmap);
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) SetPixel(dc, x, y, tint ^ static_cast<COLORREF>(x * 7 + y * 3));
        // Takes the bitmap out of the context before that is deleted, since the bitmap is used
        // later.
        SelectObject(dc, start);
        DeleteDC(dc);
        bitmaps->push_back(bitmap);
    }
    Subject s;
    s.target = folder + "/" + name;
    auto contents = std::make_shared<std::vector<std::string>>();
    for (int n = 0; n < 2; ++n) {
        // Saves each bitmap once undisturbed and keeps the bytes as reference, so a later target
        // must match one of them exactly. The target also exists before the first kill.
        SaveBitmapFile(nullptr, (*bitmaps)[n], s.target.c_str());
        contents->push_back(Slurp(s.target));
    }
    s.write = [bitmaps, target = s.target](int n) { return SaveBitmapFile(nullptr, (*bitmaps)[n % 2], target.c_str()) == 1; };
    s.complete = [contents, target = s.target] {
        std::string now = Slurp(target);
        return now == (*contents)[0] || now == (*contents)[1];
    };
    s.leftoverMark = ".lumatrove-";
    return s;
}

Subject SettingsSubject(const std::string& folder, std::size_t bytes) {
    // The target path below lies under this folder, so the variable is set before the core state
    // is reset and the first write happens.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    core::ResetCoreState();
    auto texts = std::make_shared<std::vector<std::string>>();
    // Stored as they are and as \x01 escapes: stores of about bytes and four times as many.
    for (char fill : {'a', '\x01'}) texts->push_back(std::string(bytes, fill));
    Subject s;
    s.target = folder + "/lumatrove/registry.reg";
    s.write = [texts](int n) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const std::string& text = (*texts)[n % 2];
        LONG status = RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                     static_cast<DWORD>(text.size()));
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    };
    s.complete = [texts, target = s.target] {
        const core::registry::Parsed read = core::registry::Parse(Slurp(target));
        // A store that parses as damaged, lacks the key or lacks the value ends in a null value
        // and counts as incomplete.
        const core::registry::Key* key = read.damaged ? nullptr : read.hive.Find(kKey);
        const core::registry::Value* value = key ? key->FindValue("v") : nullptr;
        return value && (value->data == (*texts)[0] || value->data == (*texts)[1]);
    };
    s.leftoverMark = ".new-";
    // Creates the store up front, so an early kill does not find the target missing.
    s.write(0);
    return s;
}

}  // namespace

KillLoopFigures RunKillLoop(Writer writer, const std::string& folder, int kills, unsigned seed, std::size_t bytes) {
    Subject s = writer == Writer::SettingsWrite ? SettingsSubject(folder, bytes)
                : ImageSubject(folder, writer == Writer::ImageSave ? "image.bmp" : LongName(), bytes);
    // Leftovers are counted beside the target, which for settings is a subfolder of folder.
    const std::string leftoverFolder = s.target.substr(0, s.target.rfind('/'));
    // Kills land anywhere in about three writes, so every moment of one is hit.
    auto started = std::chrono::steady_clock::now();
    s.write(1);
    auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(seed);
    // In microseconds: a write of 2000 gives delays from 0 to 7000. The extra 1000 keeps a useful
    // range when a write is very short.
    std::uniform_int_distribution<long long> delay(0, 3 * oneWrite.count() + 1000);

    KillLoopFigures figures;
    for (int round = 0; round < kills; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child never leaves this loop, so it does not run the parent's code below; only
            // the signal ends it.
            for (int n = 0;; ++n) s.write(n);
        }
        // A failed fork stops the rounds early, and killsTried shows how many took place.
        if (pid < 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        // Waits until the child is gone, so the target and the leftovers no longer change while
        // they are examined.
        waitpid(pid, nullptr, 0);
        ++figures.killsTried;
        if (!s.complete()) ++figures.tornTargets;
        figures.mostLeftovers = std::max(figures.mostLeftovers, CountNamesWith(leftoverFolder, s.leftoverMark));
    }
    // An undisturbed write shows whether the target recovers and which leftovers remain
    // afterwards. Its check also counts, so tornTargets can exceed killsTried by one.
    s.write(0);
    if (!s.complete()) ++figures.tornTargets;
    figures.leftoversAtEnd = CountNamesWith(leftoverFolder, s.leftoverMark);
    return figures;
}

}  // namespace support
