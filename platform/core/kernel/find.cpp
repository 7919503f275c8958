#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/kernel/internal.h"

namespace win32 {

namespace {

// The platform compares names without regard to case; our ANSI code page is UTF-8, whose only
// letters with a simple case pair are ASCII.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes of the character starting at s, so that '?' stands for one character, not one byte.
std::size_t CharLength(const char* s) {
    auto lead = static_cast<unsigned char>(*s);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t i = 1;
    while (i < length && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// What is left of a pattern matches the end of a name when it is stars, with at most one '.'
// before a star: "*.*" and "name.*" also find names without a dot.
bool MatchesEnd(const char* p) {
    while (*p == '*') ++p;
    if (p[0] == '.' && p[1] == '*') ++p;
    while (*p == '*') ++p;
    return *p == '\0';
}

bool Matches(const char* p, const char* name) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*p == '*') {
            starPattern = ++p;
            starName = name;
        } else if (*p == '?') {
            ++p;
            name += CharLength(name);
        } else if (*p && Fold(*p) == Fold(*name)) {
            ++p;
            ++name;
        } else if (starPattern) {
            starName += CharLength(starName);
            p = starPattern;
            name = starName;
        } else {
            return false;
        }
    }
    return MatchesEnd(p);
}

bool IsBefore(std::string_view a, std::string_view b) {
    auto folded = [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
    return a < b;
}

// Every match in folded name order, so that a search gives the same answers in the same order
// on every file system.
std::vector<std::string> MatchesIn(const std::string& folder, const char* pattern) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir.get()))
        if (Matches(pattern, entry->d_name)) found.emplace_back(entry->d_name);
    std::sort(found.begin(), found.end(), IsBefore);
    return found;
}

bool Describe(const std::string& path, std::string_view name, WIN32_FIND_DATAA* data) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    struct stat target;
    if (::stat(path.c_str(), &target) == 0) st = target;  // a link reports what it leads to
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = core::kernel::AttributesOfMode(st.st_mode);
    if (!S_ISDIR(st.st_mode)) {
        auto size = static_cast<std::uint64_t>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    }
    std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, name.data(), length);
    return true;
}

// The search's next match that still exists.
bool FindNextFile(core::kernel::FindSearch& search, WIN32_FIND_DATAA* data) {
    while (search.next < search.rest.size()) {
        const std::string& name = search.rest[search.next++];
        if (Describe(search.folder + "/" + name, name, data)) return true;
    }
    return false;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data) return INVALID_HANDLE_VALUE;
    std::string_view whole(pattern);
    std::size_t slash = whole.rfind('/');
    std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    if (name.empty()) return INVALID_HANDLE_VALUE;
    auto search = std::make_unique<core::kernel::FindSearch>();
    if (name.find_first_of("*?") == std::string_view::npos) {
        if (!Describe(std::string(whole), name, data)) return INVALID_HANDLE_VALUE;
    } else {
        search->folder = slash == std::string_view::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
        search->rest = MatchesIn(search->folder, std::string(name).c_str());
        if (!FindNextFile(*search, data)) return INVALID_HANDLE_VALUE;
    }
    std::uintptr_t handle = core::kernel::Searches().Add(std::move(search));
    return handle ? core::ToHandle<HANDLE>(handle) : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    core::kernel::FindSearch* search = core::kernel::Searches().Get(find);
    return search && data && FindNextFile(*search, data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find) { return core::kernel::Searches().Remove(find) ? TRUE : FALSE; }

}  // namespace win32
