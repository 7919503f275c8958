/*
 * Lays out the menu bar as nested constant tables. A row is either a command with its number from
 * commands.h, a separator, or a popup that points to another table and gives its length. Tables
 * are therefore defined from the inside out, ending in kMenuBar, which kMainMenu publishes under
 * IDR_MAINMENU.
 */
#include <iterator>

#include "program/commands.h"
#include "resources/resource_ids.h"
#include "resources/resource_script.h"

using namespace win32;

namespace {

constexpr MenuItemTemplate kSeparator{MF_SEPARATOR, 0, nullptr, nullptr, 0};

// In the texts, & marks the letter that picks the item from the keyboard, and \t moves the key
// name to the right-hand column. That name binds nothing; the binding is in accelerators.cpp.
const MenuItemTemplate kFileMenu[] = {
    {MF_STRING, ID_FILE_OPEN, "開く(&O)\tCtrl + O", nullptr, 0},
    {MF_STRING, ID_FILE_SAVE, "保存(&S)\tCtrl + S", nullptr, 0},
    {MF_STRING, ID_FILE_RECENT, "最近使ったファイル", nullptr, 0},
    kSeparator,
    {MF_STRING, ID_FILE_SETTINGS, "設定", nullptr, 0},
    kSeparator,
    {MF_STRING, ID_FILE_EXIT, "アプリケーションの終了", nullptr, 0},
};
// Undo and redo start greyed, matching a history that has no steps at start-up.
const MenuItemTemplate kEditMenu[] = {
    {MF_STRING, ID_EDIT_COPY, "クリップボードにコピー(&C)\tCtrl + C", nullptr, 0},
    {MF_STRING, ID_EDIT_PASTE, "貼り付け(&P)\tCtrl + V", nullptr, 0},
    kSeparator,
    {MF_STRING | MF_GRAYED, ID_EDIT_UNDO, "元に戻す(&U)\tCtrl + Z", nullptr, 0},
    {MF_STRING | MF_GRAYED, ID_EDIT_REDO, "やり直し(&R)\tCtrl + Y", nullptr, 0},
};
// Must stand before kImageMenu, which needs its complete size.
const MenuItemTemplate kExtractMenu[] = {
    {MF_STRING, ID_EXTRACT_RED, "赤", nullptr, 0},
    {MF_STRING, ID_EXTRACT_GREEN, "緑", nullptr, 0},
    {MF_STRING, ID_EXTRACT_BLUE, "青", nullptr, 0},
};
const MenuItemTemplate kImageMenu[] = {
    {MF_STRING, ID_IMAGE_BRIGHTNESS, "明るさの調整(&B)\tF1", nullptr, 0},
    {MF_STRING, ID_IMAGE_COLORBALANCE, "カラーバランス(&C)\tF2", nullptr, 0},
    {MF_STRING, ID_IMAGE_INVERT, "色の反転(&I)", nullptr, 0},
    kSeparator,
    {MF_STRING, ID_IMAGE_GRAYSCALE, "グレースケール(&G)\tF3", nullptr, 0},
    {MF_STRING, ID_IMAGE_SEPIA, "セピア(&S)\tF4", nullptr, 0},
    {MF_POPUP, 0, "抽出", kExtractMenu, std::size(kExtractMenu)},
    kSeparator,
    {MF_STRING, ID_IMAGE_LAYER, "レイヤー(&L)", nullptr, 0},
};
const MenuItemTemplate kFilterMenu[] = {
    {MF_STRING, ID_FILTER_BLUR, "ぼかす(&S)", nullptr, 0},
    {MF_STRING, ID_FILTER_SHARPEN, "シャープ", nullptr, 0},
    kSeparator,
    {MF_STRING, ID_FILTER_EDGE, "エッジ浮かし", nullptr, 0},
    {MF_STRING, ID_FILTER_MAGIC, "マジックフィルタ(&M)", nullptr, 0},
    kSeparator,
    {MF_STRING, ID_FILTER_ENGRAVE, "彫り", nullptr, 0},
};
const MenuItemTemplate kZoomMenu[] = {
    {MF_STRING, ID_ZOOM_50, "50%", nullptr, 0},
    {MF_STRING, ID_ZOOM_100, "100%", nullptr, 0},
    {MF_STRING, ID_ZOOM_200, "200%", nullptr, 0},
    kSeparator,
    {MF_STRING, ID_ZOOM_IN, "拡大(&I)\tCtrl + +", nullptr, 0},
    {MF_STRING, ID_ZOOM_OUT, "縮小(&O)\tCtrl + -", nullptr, 0},
    {MF_STRING, ID_ZOOM_FIT, "ウィンドウに合わせる(&F)\tCtrl + 0", nullptr, 0},
};
const MenuItemTemplate kHelpMenu[] = {
    {MF_STRING, ID_HELP_ABOUT, "Version情報(&V)", nullptr, 0},
};
// Popup rows carry 0 as their number because opening one sends no command; only the rows inside
// do.
const MenuItemTemplate kMenuBar[] = {
    {MF_POPUP, 0, "ファイル(&F)", kFileMenu, std::size(kFileMenu)},  {MF_POPUP, 0, "編集(&E)", kEditMenu, std::size(kEditMenu)},
    {MF_POPUP, 0, "画像処理(&I)", kImageMenu, std::size(kImageMenu)}, {MF_POPUP, 0, "フィルター", kFilterMenu, std::size(kFilterMenu)},
    {MF_POPUP, 0, "ズーム(&Z)", kZoomMenu, std::size(kZoomMenu)},    {MF_POPUP, 0, "ヘルプ(&H)", kHelpMenu, std::size(kHelpMenu)},
};

}  // namespace

const MenuTemplate kMainMenu{IDR_MAINMENU, kMenuBar, std::size(kMenuBar)};
