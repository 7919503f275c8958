/*
 * Writes a registry hive as text and reads it back, and holds the look-ups and edits on the hive's
 * tree of keys. Serialise walks the tree from the root and writes a section per key that needs
 * one; Parse cuts the text into lines, reads them with LineReader and stores them through
 * Hive::Create and Hive::SetValue. Both directions use PlainLength to decide which characters
 * stand unescaped, so they must change together. Parse keeps what it can read and reports anything
 * irregular in the damaged flag. Keys and values are found by folded name, while the spelling they
 * were created with is what gets written.
 */
#include "platform/core/registry/format.h"

#include <cstdint>
#include <set>

namespace win32::core::registry {

namespace {

constexpr std::string_view kHeader = "# Lumatrove registry, format 1";
constexpr std::string_view kTrailer = "# end";
// What an edit by hand may add without changing a value: a byte-order mark, Windows line ends,
// white space at a line's end, blank lines and comments.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kTrailingSpace = " \t\r";
constexpr char kHexDigits[] = "0123456789abcdef";
// Bytes written as escapes although they are printable.
constexpr std::string_view kQuotedSpecial = "\"\\";
// '%' starts an escape and the brackets delimit a section. The backslash is not listed because it
// separates levels and is written as it is.
constexpr std::string_view kKeyPathSpecial = "%[]";

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
std::size_t Utf8SequenceLength(std::string_view s) {
    // Reads byte 0 at once, so s must not be empty; PlainLength checks that before calling.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    // C0 and C1 could only start overlong forms of ASCII and are refused with the stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // The size test must come first, since a sequence cut off at the end of s has no second byte
    // to read. E0 80 80 fails here: 80 is below the raised bound A0.
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// Line feeds count as control characters and so get escaped, which keeps a value or section on a
// single line whatever bytes it holds.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Length of the printable UTF-8 character at the start of bytes that is not one of special, or
// 0: such bytes are written as they are, all others escaped.
std::size_t PlainLength(std::string_view bytes, std::string_view special) {
    if (bytes.empty() || IsControl(static_cast<unsigned char>(bytes[0])) ||
        special.find(bytes[0]) != std::string_view::npos)
        return 0;
    return Utf8SequenceLength(bytes);
}

void AppendHexByte(std::string& out, unsigned char c) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <class Escape>
void AppendEscaped(std::string& out, std::string_view bytes, std::string_view special, Escape escape) {
    while (!bytes.empty()) {
        std::size_t length = PlainLength(bytes, special);
        if (length == 0) {
            // Only one byte is escaped before looking again, so a broken sequence does not swallow
            // valid text after it. The bytes C3 41 in a quoted text become \xc3A, and the reader
            // takes exactly two digits after \x, leaving the A plain.
            escape(out, static_cast<unsigned char>(bytes[0]));
            length = 1;
        } else {
            out.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
}

void AppendQuoted(std::string& out, std::string_view bytes) {
    out += '"';
    AppendEscaped(
        out, bytes, kQuotedSpecial, [](std::string& o, unsigned char c) {
            if (kQuotedSpecial.find(static_cast<char>(c)) != std::string_view::npos) {
                o += '\\';
                o += static_cast<char>(c);
            } else {
                o += "\\x";
                AppendHexByte(o, c);
            }
        });
    out += '"';
}

void AppendKeyPath(std::string& out, std::string_view path) {
    AppendEscaped(
        out, path, kKeyPathSpecial, [](std::string& o, unsigned char c) {
            o += '%';
            AppendHexByte(o, c);
        });
}

void AppendValue(std::string& out, const Value& value) {
    AppendQuoted(out, value.name);
    out += '=';
    const std::string& data = value.data;
    // Data of type REG_DWORD with another size falls through to the hex form, which keeps its
    // bytes exactly.
    if (value.type == REG_DWORD && data.size() == 4) {
        out += "dword:";
        // The data is stored with its lowest byte first and written highest first, so the bytes 02
        // 01 00 00 read as dword:00000102.
        for (int i = 3; i >= 0; --i) AppendHexByte(out, static_cast<unsigned char>(data[i]));
    } else if (value.type == REG_SZ) {
        out += "sz:";
        AppendQuoted(out, data);
    } else {
        out += "hex(" + std::to_string(value.type) + "):";
        for (char c : data) AppendHexByte(out, static_cast<unsigned char>(c));
    }
    out += '\n';
}

// Reads one line's pieces from left to right; a reader that fails leaves the line unusable.
class LineReader {
public:
    explicit LineReader(std::string_view line) : rest_(line) {}

    bool AtEnd() const { return rest_.empty(); }

    bool Literal(std::string_view text) {
        // Nothing is consumed on a mismatch, so callers can try one alternative after another at
        // the same place.
        if (rest_.substr(0, text.size()) != text) return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    std::optional<unsigned char> HexByte() {
        if (rest_.size() < 2) return std::nullopt;
        int high = HexValue(rest_[0]), low = HexValue(rest_[1]);
        if (high < 0 || low < 0) return std::nullopt;
        rest_.remove_prefix(2);
        return static_cast<unsigned char>(high << 4 | low);
    }

    // Appends the printable UTF-8 character at the front that is not in special; false if there
    // is none.
    bool Plain(std::string& out, std::string_view special) {
        std::size_t length = PlainLength(rest_, special);
        if (length == 0) return false;
        out.append(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return true;
    }

    // A quoted text with \" \\ \xHH escapes, at most limit bytes long.
    std::optional<std::string> Quoted(std::size_t limit) {
        if (!Literal("\"")) return std::nullopt;
        std::string out;
        // The bound is inclusive so that a text of exactly limit bytes gets one more round to meet
        // its closing quote. Any further character takes out past the limit and ends the loop in
        // failure.
        while (out.size() <= limit) {
            if (Literal("\"")) return out;
            if (Literal("\\\"")) {
                out += '"';
            } else if (Literal("\\\\")) {
                out += '\\';
            } else if (Literal("\\x")) {
                auto byte = HexByte();
                if (!byte) return std::nullopt;
                out += static_cast<char>(*byte);
            } else if (!Plain(out, kQuotedSpecial)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // A decimal number without leading zeros that fits in 32 bits.
    std::optional<DWORD> Decimal() {
        std::size_t digits = 0;
        std::uint64_t value = 0;
        // Takes at most 11 digits, enough to tell that a number is too long while the 64-bit value
        // cannot overflow. "4294967295" passes, "4294967296" and "04" do not.
        while (digits < rest_.size() && digits <= 10 && rest_[digits] >= '0' && rest_[digits] <= '9')
            value = value * 10 + static_cast<unsigned>(rest_[digits++] - '0');
        if (digits == 0 || digits > 10 || (digits > 1 && rest_[0] == '0') || value > 0xFFFFFFFFu)
            return std::nullopt;
        rest_.remove_prefix(digits);
        return static_cast<DWORD>(value);
    }

    std::optional<std::string> HexBytes(std::size_t limit) {
        std::string out;
        while (!rest_.empty()) {
            auto byte = HexByte();
            // The size is tested after a further byte was read, so exactly limit bytes pass and
            // one more fails. An odd digit at the end fails in HexByte.
            if (!byte || out.size() == limit) return std::nullopt;
            out += static_cast<char>(*byte);
        }
        return out;
    }

private:
    std::string_view rest_;
};

// The inside of a section line's brackets.
std::optional<std::string> ParseKeyPath(std::string_view inside) {
    std::string path;
    LineReader reader(inside);
    while (!reader.AtEnd()) {
        if (reader.Literal("%")) {
            auto byte = reader.HexByte();
            if (!byte) return std::nullopt;
            path += static_cast<char>(*byte);
        } else if (!reader.Plain(path, kKeyPathSpecial)) {
            return std::nullopt;
        }
    }
    // The checks run on the decoded path, so the length limits count real bytes, not escapes.
    // Empty brackets give the empty path, which is the root.
    if (!IsValidKeyPath(path)) return std::nullopt;
    return path;
}

std::optional<Value> ParseValue(std::string_view line) {
    LineReader reader(line);
    Value value;
    auto name = reader.Quoted(kMaxValueNameBytes);
    if (!name || !reader.Literal("=")) return std::nullopt;
    value.name = std::move(*name);
    std::optional<std::string> data;
    if (reader.Literal("dword:")) {
        value.type = REG_DWORD;
        data = reader.HexBytes(4);
        if (!data || data->size() != 4) return std::nullopt;
        // Reverses the written order, highest byte first, into the stored order, lowest byte
        // first.
        std::swap((*data)[0], (*data)[3]);
        std::swap((*data)[1], (*data)[2]);
    } else if (reader.Literal("sz:")) {
        value.type = REG_SZ;
        data = reader.Quoted(kMaxValueBytes);
    } else if (reader.Literal("hex(")) {
        auto type = reader.Decimal();
        if (!type || !reader.Literal("):")) return std::nullopt;
        value.type = *type;
        data = reader.HexBytes(kMaxValueBytes);
    }
    // An unknown type prefix leaves data empty and is refused here, as is any text left over after
    // the value.
    if (!data || !reader.AtEnd()) return std::nullopt;
    value.data = std::move(*data);
    return value;
}

void AppendKey(std::string& out, std::string& escapedPath, const Key& key) {
    // A key with subkeys but no values needs no section, because reading a deeper path creates the
    // levels above it. With values only in A\B, just [A\B] is written. An empty leaf must be
    // written or it would be lost; an empty root need not be.
    if (!key.values.empty() || (key.subkeys.empty() && !escapedPath.empty())) {
        out += "\n[" + escapedPath + "]\n";
        for (const auto& [folded, value] : key.values) AppendValue(out, value);
    }
    for (const auto& [folded, subkey] : key.subkeys) {
        std::size_t length = escapedPath.size();
        if (length != 0) escapedPath += '\\';
        AppendKeyPath(escapedPath, subkey->name);
        AppendKey(out, escapedPath, *subkey);
        // One path buffer serves the whole recursion, so it is cut back to this key's path before
        // the next sibling is appended.
        escapedPath.resize(length);
    }
}

// Calls f(level) for every level of a valid path.
template <class F>
bool ForEachLevel(std::string_view path, F f) {
    while (!path.empty()) {
        std::size_t end = path.find('\\');
        if (!f(path.substr(0, end))) return false;
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    return true;
}

}  // namespace

std::string Fold(std::string_view name) {
    std::string folded(name);
    // Bytes of multibyte characters lie outside A to Z and stay unchanged, so only ASCII letters
    // lose their case.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool IsValidKeyPath(std::string_view path) {
    if (path.empty()) return true;
    // ForEachLevel never reports an empty level after a final backslash, so it has to be refused
    // here. An empty level elsewhere, as in A\\B, is caught below.
    if (path.back() == '\\') return false;
    std::size_t depth = 0;
    return ForEachLevel(path, [&](std::string_view level) {
        return !level.empty() && level.size() <= kMaxKeyLevelBytes && ++depth <= kMaxKeyDepth;
    });
}

const Value* Key::FindValue(std::string_view name) const {
    auto it = values.find(Fold(name));
    return it == values.end() ? nullptr : &it->second;
}

const Key* Key::FindSubkey(std::string_view name) const {
    auto it = subkeys.find(Fold(name));
    return it == subkeys.end() ? nullptr : it->second.get();
}

bool Key::operator==(const Key& other) const {
    if (name != other.name || values != other.values || subkeys.size() != other.subkeys.size()) return false;
    // The equal sizes checked above keep b within its map while both are walked in step. Key names
    // are compared exactly, so keys that differ only in case are unequal.
    for (auto a = subkeys.begin(), b = other.subkeys.begin(); a != subkeys.end(); ++a, ++b)
        if (a->first != b->first || !(*a->second == *b->second)) return false;
    return true;
}

const Key* Hive::Find(std::string_view path) const {
    const Key* key = &root_;
    ForEachLevel(path, [&](std::string_view level) {
        key = key->FindSubkey(level);
        // A missing level stops the walk, so the null key is not used for the next one. An empty
        // path gives the root.
        return key != nullptr;
    });
    return key;
}

Key* Hive::Create(std::string_view path, bool* created) {
    Key* key = &root_;
    bool added = false;
    bool full = !ForEachLevel(path, [&](std::string_view level) {
        auto [it, missing] = key->subkeys.try_emplace(Fold(level));
        if (missing) {
            if (keyCount_ == kMaxKeys) {
                // The slot try_emplace just added is still null and must go, or later walks would
                // meet a subkey without a Key. Levels added earlier in this call stay, and created
                // reports them.
                key->subkeys.erase(it);
                return false;
            }
            ++keyCount_;
            it->second = std::make_unique<Key>();
            it->second->name = level;
            added = true;
        }
        key = it->second.get();
        return true;
    });
    if (created) *created = added;
    return full ? nullptr : key;
}

bool Hive::SetValue(Key& key, std::string_view name, DWORD type, std::string_view data) {
    if (data.size() > kMaxValueBytes) return false;
    auto it = key.values.find(Fold(name));
    if (it != key.values.end()) {
        // Replacing keeps the name's first spelling and does not count against kMaxValues, so it
        // works in a full hive too.
        it->second.type = type;
        it->second.data = data;
        return true;
    }
    if (valueCount_ == kMaxValues) return false;
    ++valueCount_;
    key.values.emplace(Fold(name), Value{std::string(name), type, std::string(data)});
    return true;
}

Parsed Parse(std::string_view text) {
    Parsed parsed;
    // Damaged until proven otherwise, so the early returns for an oversized text or a wrong header
    // report damage along with an empty hive.
    parsed.damaged = true;
    if (text.size() > kMaxFileBytes) return parsed;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    Hive& hive = parsed.hive;
    // Holds keys that had a section of their own, so [A] and [a] count as a repeat. A key made
    // only as a parent of [A\B] is not in it, and a later [A] is fine.
    std::set<const Key*> declared;
    Key* key = nullptr;
    bool started = false, ended = false, offForm = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // For a line of nothing but white space the search gives npos, and npos + 1 wraps to 0,
        // leaving an empty line. Written data is not cut, since it ends inside quotes, brackets or
        // hex digits.
        line = line.substr(0, line.find_last_not_of(kTrailingSpace) + 1);
        if (!started) {
            if (line != kHeader) return parsed;
            started = true;
        } else if (line.empty()) {
            // The trailer test below must stay ahead of the comment test, as the trailer also
            // starts with '#'.
            continue;
        } else if (line == kTrailer && !ended) {
            ended = true;
        } else if (line.front() == '#') {
            continue;  // a comment
        } else if (line.front() == '[') {
            // A section that does not read takes its values with it.
            std::optional<std::string> path;
            if (line.size() >= 2 && line.back() == ']') path = ParseKeyPath(line.substr(1, line.size() - 2));
            key = path ? hive.Create(*path) : nullptr;
            const bool repeated = key && !declared.insert(key).second;
            offForm |= ended || !key || repeated;
        } else {
            auto value = key ? ParseValue(line) : std::nullopt;
            // Looking the name up first makes the first of two equal names win; SetValue alone
            // would overwrite it. Values before any section have no key and are dropped.
            const bool kept = value && !key->FindValue(value->name) &&
                              hive.SetValue(*key, value->name, value->type, value->data);
            offForm |= ended || !kept;
        }
    }
    // A missing trailer means the text may have been cut short, so it counts as damage even when
    // the lines read well.
    parsed.damaged = offForm || !ended;
    return parsed;
}

std::string Serialise(const Hive& hive) {
    std::string out(kHeader);
    out += '\n';
    std::string escapedPath;
    AppendKey(out, escapedPath, hive.Root());
    out += kTrailer;
    out += '\n';
    return out;
}

}  // namespace win32::core::registry
