// The registry as a tree of keys and values, and its text form on disk.
//
//   # Lumatrove registry, format 1
//
//   [Software\Lumatrove\setting\LastFile]
//   "LastFile1"=sz:"/home/me/a.bmp"
//   "TimerSpeed"=dword:00000064
//   "blob"=hex(3):00ff10
//   # end
//
// Key paths sit in brackets, levels split by '\'; a byte of a level that would break the line is
// written %HH. Names and texts are quoted, with \" \\ and \xHH for every byte that is not
// printable UTF-8. "sz:" holds any REG_SZ data, "dword:" a 4-byte REG_DWORD, and "hex(type):"
// every other value. A section implies its parent keys, so a key without values has a section of
// its own only when it has no subkeys. The first and the last line are fixed, so a truncated file
// is told from a whole one. A reader also takes what an edit by hand leaves: a byte-order mark,
// CR LF line ends, white space at line ends, blank lines and "#" comments anywhere after the first
// line, and no newline after the last.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace win32::core::registry {

inline constexpr std::size_t kMaxKeyLevelBytes = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxValueNameBytes = 16383;
inline constexpr std::size_t kMaxValueBytes = std::size_t{1} << 20;
// Sanity limits, so that no file makes the program allocate much more than its own size.
inline constexpr std::size_t kMaxKeys = std::size_t{1} << 16;
inline constexpr std::size_t kMaxValues = std::size_t{1} << 16;
// A larger file counts as damaged; a write that would make one fails.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// Names compare without regard to ASCII case; their case stays as created.
std::string Fold(std::string_view name);

// A key path is "" (the root) or levels of 1 to kMaxKeyLevelBytes bytes without '\', joined by
// '\', at most kMaxKeyDepth of them.
bool IsValidKeyPath(std::string_view path);

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
    bool operator==(const Value&) const = default;
};

struct Key {
    std::string name;                                     // this level; "" for the root
    std::map<std::string, Value> values;                  // by folded name
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name

    const Value* FindValue(std::string_view name) const;
    const Key* FindSubkey(std::string_view name) const;
    bool operator==(const Key& other) const;
};

class Hive {
public:
    const Key& Root() const { return root_; }
    const Key* Find(std::string_view path) const;
    // Creates every missing level of a valid path; existing levels keep their case. *created
    // tells whether the key was missing. Null when the hive holds kMaxKeys keys.
    Key* Create(std::string_view path, bool* created = nullptr);
    // Replaces the type and data of the value of that name, whose name keeps its case, or adds
    // one. False when the hive holds kMaxValues values or the data is too long.
    bool SetValue(Key& key, std::string_view name, DWORD type, std::string_view data);
    bool operator==(const Hive& other) const { return root_ == other.root_; }

private:
    Key root_;
    std::size_t keyCount_ = 0;
    std::size_t valueCount_ = 0;
};

struct Parsed {
    Hive hive;
    bool damaged = false;
};
// The values of every line in the form above. A text with any other line (bytes that are not
// UTF-8, a value named twice, a section that repeats or does not read, whose values go with it),
// no last line, or a broken limit is damaged; without the first line, or larger than
// kMaxFileBytes, it holds nothing.
Parsed Parse(std::string_view text);
std::string Serialise(const Hive& hive);

}  // namespace win32::core::registry
