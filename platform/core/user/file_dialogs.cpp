// The open and save dialogs. The back end asks the user; the core applies the rules a real dialog
// applies before it lets a name through, and shows the dialog again when it refuses one.
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

// A filter that does not end within this many bytes is read no further.
constexpr std::size_t kMaxFilterBytes = 64 * 1024;
// The platform appends at most three characters of the default extension.
constexpr std::size_t kDefaultExtensionChars = 3;

constexpr const char* kOpenTitle = "開く";
constexpr const char* kSaveTitle = "名前を付けて保存";
constexpr const char* kTooLong = "ファイル名が長すぎます。";
constexpr const char* kNotFound = "\nファイルが見つかりません。\nファイル名を確認してください。";
constexpr const char* kOverwrite = " は既に存在します。\n上書きしますか？";

// The filter is a run of description and pattern strings, each with its own terminator, closed by
// an empty description. "Bitmap\0*.bmp\0\0" gives the single pair ("Bitmap", "*.bmp"), and a null
// filter gives none.
std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!filter) return pairs;
    std::size_t pos = 0;
    while (pos < kMaxFilterBytes) {
        std::size_t descriptionLength = strnlen(filter + pos, kMaxFilterBytes - pos);
        // A description that reaches the byte limit is dropped, since no pattern could be read
        // after it.
        if (descriptionLength == 0 || pos + descriptionLength + 1 >= kMaxFilterBytes) break;
        std::string description(filter + pos, descriptionLength);
        pos += descriptionLength + 1;
        std::size_t patternLength = strnlen(filter + pos, kMaxFilterBytes - pos);
        pairs.emplace_back(std::move(description), std::string(filter + pos, patternLength));
        // A pattern cut off at the limit leaves pos one past it. The loop condition then stops
        // before the unsigned subtraction in strnlen's bound could wrap.
        pos += patternLength + 1;
    }
    return pairs;
}

// Counts UTF-8 characters, not bytes: "jpeg" becomes "jpe", and three Japanese characters are kept
// whole. Null gives an empty string.
std::string DefaultExtension(LPCSTR ext) {
    std::string result;
    std::size_t characters = 0;
    for (const char* p = ext; p && *p; ++p) {
        bool starts = (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        // Only a byte that starts a character is counted, so the loop breaks at the start of the
        // fourth one, after all bytes of the third are in.
        if (starts && characters++ == kDefaultExtensionChars) break;
        result += *p;
    }
    return result;
}

// The extension a save gives a bare name when the user chose a filter of one format: its patterns
// are one or two plain "*.ext"; empty for any other filter.
std::string FilterExtension(const std::vector<std::pair<std::string, std::string>>& filters, DWORD index) {
    // Filter indexes count from 1, so 0 and anything past the list mean no filter.
    if (index < 1 || index > filters.size()) return {};
    const std::string& patterns = filters[index - 1].second;
    std::string first;
    std::size_t count = 0;
    // For "*.jpg;*.jpeg" the passes start at 0 and 6, and start then becomes 13, past the size of
    // 12: count is 2 and the result "jpg". The <= lets an empty list or a trailing semicolon yield
    // an empty pattern, which the check below refuses.
    for (std::size_t start = 0; start <= patterns.size(); ++count) {
        std::size_t end = std::min(patterns.find(';', start), patterns.size());
        const std::string pattern = patterns.substr(start, end - start);
        // Turns away "*.*", "*.tar.gz" and wildcards inside the extension, none of which names a
        // single extension to append.
        if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 || pattern.find_first_of("*?.", 2) != std::string::npos)
            return {};
        if (first.empty()) first = pattern.substr(2);
        start = end + 1;
    }
    return count <= 2 ? first : std::string();
}

std::size_t NameStart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// A directory does not count as a file, nor does a path that stat fails on.
bool IsExistingFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The path and its terminator must fit in nMaxFile, which RunFileDialog checks before calling; the
// copy here has no bound of its own.
void WriteBack(OPENFILENAMEA* ofn, const std::string& path, DWORD filterIndex, std::size_t filterCount) {
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    if (filterIndex >= 1 && filterIndex <= filterCount) ofn->nFilterIndex = filterIndex;
    std::size_t nameStart = NameStart(path);
    std::size_t dot = path.rfind('.');
    std::size_t extension = path.size();
    // For "/a/b.txt" the name starts at 3 and the extension at 5. A name ending in a dot gives 0,
    // and a name without a dot gives the path's length, the position of the terminator. A dot in a
    // directory name is ignored.
    if (dot != std::string::npos && dot >= nameStart) extension = dot + 1 == path.size() ? 0 : dot + 1;
    ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameStart, 0xFFFF));
    ofn->nFileExtension = static_cast<WORD>(std::min<std::size_t>(extension, 0xFFFF));
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
        CopyText(path.substr(nameStart), ofn->lpstrFileTitle, static_cast<int>(std::min<DWORD>(ofn->nMaxFileTitle, 0x7FFFFFFF)));
}

BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA) || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    if (!GetBackend() || (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))) return FALSE;
    HWND owner = ofn->hwndOwner;
    FileDialogRequest request{owner,
                              save,
                              ParseFilter(ofn->lpstrFilter),
                              ofn->nFilterIndex ? ofn->nFilterIndex : 1,
                              std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)),
                              ofn->lpstrDefExt ? std::string(ofn->lpstrDefExt) : std::string(),
                              ofn->Flags,
                              ofn->nMaxFile,
                              ofn->lpstrTitle ? ofn->lpstrTitle : save ? kSaveTitle : kOpenTitle,
                              WindowOnTopShown()};
    const std::string defaultExtension = DefaultExtension(ofn->lpstrDefExt);
    // Points into request.title, so that string must stay unchanged while the loop runs; only
    // request.initialPath is reassigned.
    const char* title = request.title.c_str();
    // Declared outside the loop so that one object spans each round and the message boxes in
    // between.
    OwnerDisabled disabled(owner);
    for (;;) {
        FileDialogResult answer;
        bool chosen = RunBackendModal(nullptr, [&](Backend& b) { return b.OpenFileDialog(request); }, &answer) != 0;
        // Cancelling returns before WriteBack, so the caller's structure keeps its contents.
        if (!chosen || answer.path.empty()) return FALSE;
        // Keeps the answer before any extension is added, so a refused name comes back in the next
        // round as the user gave it.
        request.initialPath = answer.path;
        std::string path = answer.path;
        const std::string filterExtension = save ? FilterExtension(request.filters, answer.filterIndex) : std::string();
        // The chosen filter wins over the caller's default: saving "a" under "*.png" with default
        // "bmp" gives "a.png".
        const std::string& extension = filterExtension.empty() ? defaultExtension : filterExtension;
        // Open takes a name that exists as typed as it is; Save always gives the name its extension.
        if (!extension.empty() && path.find('.', NameStart(path)) == std::string::npos &&
            (save || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES))
            path += "." + extension;
        // Measured after the extension is added, since that can push the name over the limit. The
        // extra 1 is the terminator.
        if (path.size() + 1 > ofn->nMaxFile) {
            MessageBoxA(owner, kTooLong, title, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !IsExistingFile(path)) {
            MessageBoxA(owner, (path + kNotFound).c_str(), title, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && IsExistingFile(path) &&
            MessageBoxA(owner, (path + kOverwrite).c_str(), title, MB_YESNO | MB_ICONWARNING) != IDYES)
            continue;
        WriteBack(ofn, path, answer.filterIndex, request.filters.size());
        return TRUE;
    }
}

}  // namespace

}  // namespace win32::core::user

namespace win32 {

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return core::user::RunFileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return core::user::RunFileDialog(ofn, true); }

}  // namespace win32
