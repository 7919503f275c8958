#include "storage/recent_files.h"

#include <cstring>

#include "program/commands.h"
#include "storage/settings_store.h"

using namespace win32;

namespace {

const char* const kRecentNames[kRecentCount] = {"LastFile1", "LastFile2", "LastFile3", "LastFile4"};
const WORD kRecentCommands[kRecentCount] = {ID_RECENT_FILE1, ID_RECENT_FILE2, ID_RECENT_FILE3, ID_RECENT_FILE4};

// RecentPaths and the popup's items from the stored list, with the recent-files root current.
void FillRecentPopup(HMENU popup) {
    while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
    char text[kPathBytes];
    for (int i = 0; i < kRecentCount; ++i) {
        ReadSettingString("LastFile", kRecentNames[i], "", text, sizeof text);
        std::memcpy(App.RecentPaths[i], text, sizeof text);
        if (text[0] != '\0') AppendMenuA(popup, MF_STRING, kRecentCommands[i], text);
    }
}

}  // namespace

// Read through a buffer as large as the path buffers, so ordinary paths survive the rotation. The
// popup follows the list at once, so a file opened now is offered without a restart.
INT PushRecentFile(const char* path) {
    char text[kPathBytes];
    OpenSettingsRoot(kRecentRoot);
    for (int i = kRecentCount - 1; i > 0; --i) {
        ReadSettingString("LastFile", kRecentNames[i - 1], "", text, sizeof text);
        WriteSettingString("LastFile", kRecentNames[i], text);
    }
    WriteSettingString("LastFile", kRecentNames[0], path);
    if (App.RecentPopup) FillRecentPopup(App.RecentPopup);
    OpenSettingsRoot(kSettingsRoot);
    return 1;
}

INT BuildRecentMenu(HWND window) {
    HMENU popup = CreateMenu();
    if (!popup) return 0;
    OpenSettingsRoot(kRecentRoot);
    FillRecentPopup(popup);
    App.RecentPopup = popup;
    HMENU menu = GetMenu(window);
    InsertMenuA(menu, ID_FILE_RECENT, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "最近使ったファイル");
    DeleteMenu(menu, ID_FILE_RECENT, MF_BYCOMMAND);
    return 1;
}
