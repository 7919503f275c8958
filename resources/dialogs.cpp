/*
 * Describes the program's dialogs as constant tables, one row per control with class, text, id,
 * style, extended style, position and size. kDialogList joins each row array to its frame, title
 * and font, and resource_script.cpp picks the list up through kDialogs and kDialogCount. Row order
 * matters, because Windows takes the tab order and the extent of radio groups from it.
 */
#include <iterator>

#include "resources/resource_ids.h"
#include "resources/resource_script.h"

using namespace win32;

namespace {

// The full-width letters are part of the face name, so it must not be retyped in ASCII.
constexpr const char* kFont = "ＭＳ Ｐゴシック";
// A control that is to start hidden writes WS_CHILD alone instead of this.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The WS_GROUP on the label before the two radio buttons opens their group, so choosing one clears
// just the other; a control put between them with WS_GROUP would split the pair. Rows with id -1
// are captions and frames that need no number. Positions must stay inside the size given in
// kDialogList: the bottom button ends at 133 + 22 = 155 of 157.
const DialogItemTemplate kBrightnessItems[] = {
    {WC_BUTTONA, "実行", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 1, 133, 172, 22},
    {WC_BUTTONA, "閉じる", IDCANCEL, kChild | BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, 0, 149, 1, 25, 13},
    {TRACKBAR_CLASSA, "", IDC_BRIGHTNESS_SLIDER, kChild | TBS_HORZ | WS_TABSTOP, 0, 43, 39, 122, 18},
    {WC_STATICA, "暗", -1, kChild | SS_LEFT, 0, 43, 59, 12, 12},
    {WC_STATICA, "明", -1, kChild | SS_LEFT, 0, 155, 59, 10, 12},
    {WC_STATICA, "明るさの調整", -1, kChild | SS_LEFT | SS_SUNKEN, 0, 1, 16, 172, 10},
    {WC_BUTTONA, "パラメータ", -1, kChild | BS_GROUPBOX, 0, 1, 29, 172, 62},
    {WC_STATICA, "明度", -1, kChild | SS_LEFT, 0, 13, 44, 17, 10},
    {WC_BUTTONA, "説明", -1, kChild | BS_GROUPBOX, 0, 1, 94, 172, 33},
    {WC_STATICA, "イメージの全体あるいは選択範囲の明度を調整します。", -1, kChild | SS_LEFT, 0, 7, 109, 166, 21},
    {WC_STATICA, "範囲", -1, kChild | SS_LEFT | WS_GROUP, 0, 13, 72, 19, 11},
    {WC_BUTTONA, "選択範囲", IDC_APPLY_SELECTION, kChild | BS_AUTORADIOBUTTON, 0, 42, 71, 41, 12},
    {WC_BUTTONA, "全体", IDC_APPLY_WHOLE, kChild | BS_AUTORADIOBUTTON, 0, 103, 72, 57, 10},
};

// Blue comes before green here, which sets the tab order, while the y values put green in the
// middle: 4, 22, 40. Each slider ends at 12 + 122 = 134, exactly where the buttons begin, so
// widening one means moving the other.
const DialogItemTemplate kColorBalanceItems[] = {
    {WC_BUTTONA, "OK", IDOK, kChild | BS_DEFPUSHBUTTON | BS_FLAT | WS_TABSTOP, 0, 134, 6, 50, 14},
    {WC_BUTTONA, "ｷｬﾝｾﾙ", IDCANCEL, kChild | BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, 0, 134, 24, 50, 14},
    {TRACKBAR_CLASSA, "", IDC_RED_SLIDER, kChild | TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 0, 12, 4, 122, 18},
    {TRACKBAR_CLASSA, "", IDC_BLUE_SLIDER, kChild | TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 0, 12, 40, 122, 18},
    {TRACKBAR_CLASSA, "", IDC_GREEN_SLIDER, kChild | TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 0, 12, 22, 122, 18},
    {WC_STATICA, "赤", -1, kChild | SS_LEFT, 0, 6, 6, 8, 12},
    {WC_STATICA, "緑", -1, kChild | SS_LEFT, 0, 6, 22, 10, 12},
    {WC_STATICA, "青", -1, kChild | SS_LEFT, 0, 6, 42, 10, 10},
    {WC_STATICA, "-", -1, kChild | SS_LEFT, 0, 16, 58, 12, 10},
    {WC_STATICA, "+", -1, kChild | SS_LEFT, 0, 128, 58, 10, 12},
};

// Cancel and button 1003 lack WS_VISIBLE and start hidden, so their overlap with OK on the row at
// y 64 does not show: OK covers x 28 to 114, the other two 100 to 150 and 0 to 49.
const DialogItemTemplate kAboutItems[] = {
    {WC_BUTTONA, "OK", IDOK, kChild | BS_DEFPUSHBUTTON | BS_FLAT | WS_TABSTOP, WS_EX_STATICEDGE, 28, 64, 86, 14},
    {WC_BUTTONA, "ｷｬﾝｾﾙ", IDCANCEL, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON | WS_TABSTOP, 0, 100, 64, 50, 14},
    {WC_STATICA, "© 2003-2026 オンドレル7ソフト", -1, kChild | SS_LEFT, 0, 24, 36, 110, 8},
    {WC_BUTTONA, "最新版情報・ダウンロード", 1003, WS_CHILD | BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, WS_EX_STATICEDGE, 0,
     64, 49, 14},
    {WC_STATICA, "https://ondrel7.example/lumatrove/", -1, kChild | SS_CENTER, 0, 16, 48, 124, 12},
    {WC_STATICA, "Lumatrove 6.11", -1, kChild | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, 0, 4, 4, 140, 28},
    {WC_BUTTONA, "お願い", -1, kChild | BS_GROUPBOX, 0, 4, 80, 144, 56},
    {WC_STATICA,
     "より良いソフトウェアを作るため、ホームページのアンケートにご協力ください。"
     "ただいまのテーマは「いちばんよく使う画像処理」です。",
     -1, kChild | SS_LEFT, 0, 8, 96, 136, 32},
    {UPDOWN_CLASSA, "Spin1", 1014, kChild | UDS_ARROWKEYS, 0, 140, 124, 10, 14},
};

// The speed buttons form one radio group, opened by the WS_GROUP on their frame and closed by the
// one on the hint text after them. Rows follow the ids, but x decides what the user sees: fast 12,
// normal 60, slow 104, turtle 148.
const DialogItemTemplate kSettingsItems[] = {
    {WC_BUTTONA, "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 80, 112, 50, 14},
    {WC_BUTTONA, "ｷｬﾝｾﾙ", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 160, 112, 50, 14},
    {WC_BUTTONA, "リフレッシュスピード", -1, kChild | BS_GROUPBOX | WS_GROUP, 0, 4, 4, 280, 52},
    {WC_BUTTONA, "速い", IDC_SPEED_FAST, kChild | BS_AUTORADIOBUTTON, 0, 12, 16, 48, 12},
    {WC_BUTTONA, "遅い", IDC_SPEED_SLOW, kChild | BS_AUTORADIOBUTTON, 0, 104, 16, 32, 12},
    {WC_BUTTONA, "普通", IDC_SPEED_NORMAL, kChild | BS_AUTORADIOBUTTON, 0, 60, 16, 32, 12},
    {WC_BUTTONA, "亀", IDC_SPEED_TURTLE, kChild | BS_AUTORADIOBUTTON, 0, 148, 16, 52, 12},
    {WC_STATICA, "画面がちらついたり、処理が重いと感じる場合はリフレッシュスピードを遅く設定してみてください。", -1,
     kChild | SS_LEFT | WS_GROUP, 0, 12, 32, 264, 16},
    {WC_BUTTONA, "背景", -1, kChild | BS_GROUPBOX, 0, 4, 60, 280, 44},
    {WC_BUTTONA, "背景にチェックを描写する", IDC_CHECK_BACKGROUND, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 12, 72,
     264, 12},
    {WC_STATICA, "画面がちらつく場合は設定をオフにしてください。", -1, kChild | SS_LEFT | WS_GROUP, 0, 12, 88, 264, 12},
};

// DS_SETFONT announces that the template carries a font size and face. DS_CENTER places the
// dialog, so the 0, 0 position in the list has no effect.
constexpr DWORD kPopupFrame = WS_POPUP | DS_CENTER | DS_MODALFRAME | DS_SETFONT;

// Each count is taken from its array, so a new control needs no number changed here unless the
// dialog must grow.
const DialogTemplate kDialogList[] = {
    {IDD_BRIGHTNESS, true, kPopupFrame, 0, 0, 0, 175, 157, "", 9, kFont, kBrightnessItems, std::size(kBrightnessItems)},
    {IDD_COLORBALANCE, false, kPopupFrame | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 190, 73, "カラーバランス", 9, kFont,
     kColorBalanceItems, std::size(kColorBalanceItems)},
    {IDD_ABOUT, true, 0x800008C2, 0, 0, 0, 151, 140, "", 9, kFont, kAboutItems, std::size(kAboutItems)},
    {IDD_SETTINGS, false, kPopupFrame | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 287, 135, "設定", 9, kFont, kSettingsItems,
     std::size(kSettingsItems)},
};

}  // namespace

// The declaration in resource_script.h gives this const external linkage; without that include it
// would be local to this file.
const DialogTemplate* const kDialogs = kDialogList;
const std::size_t kDialogCount = std::size(kDialogList);
