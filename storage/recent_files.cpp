#include "storage/recent_files.h"

#include <cstring>

#include "program/commands.h"
#include "storage/settings_store.h"

using namespace win32;

namespace {

const char* const kRecentNames[kRecentCount] = {"LastFile1", "LastFile2", "LastFile3", "LastFile4"};
const WORD kRecentCommands[kRecentCount] = {ID_RECENT_FILE1, ID_RECENT_FILE2, ID_RECENT_FILE3, ID_RECENT_FILE4};

}  // namespace

// Read through a buffer as large as the path buffers, so ordinary paths survive the rotation.
INT PushRecentFile(const char* path) {
    char text[kPathBytes];
    OpenSettingsRoot(kRecentRoot);
    for (int i = kRecentCount - 1; i > 0; --i) {
        ReadSettingString("LastFile", kRecentNames[i - 1], "", text, sizeof text);
        WriteSettingString("LastFile", kRecentNames[i], text);
    }
    WriteSettingString("LastFile", kRecentNames[0], path);
    OpenSettingsRoot(kSettingsRoot);
    return 1;
}

INT BuildRecentMenu(HWND window) {
    HMENU popup = CreateMenu();
    if (!popup) return 0;
    OpenSettingsRoot(kRecentRoot);
    char text[kPathBytes];
    for (int i = 0; i < kRecentCount; ++i) {
        ReadSettingString("LastFile", kRecentNames[i], "", text, sizeof text);
        std::memcpy(App.RecentPaths[i], text, sizeof text);
        if (text[0] != '\0') AppendMenuA(popup, MF_STRING, kRecentCommands[i], text);
    }
    HMENU menu = GetMenu(window);
    InsertMenuA(menu, ID_FILE_RECENT, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "最近使ったファイル");
    DeleteMenu(menu, ID_FILE_RECENT, MF_BYCOMMAND);
    return 1;
}
