/*
 * Binds keystrokes to the numbers in commands.h, so a key sends the same command as its menu item.
 * The rows stay local to the file, and kAccelerators hands them out with their count under
 * IDR_ACCELERATORS.
 */
#include <iterator>

#include "program/commands.h"
#include "resources/resource_ids.h"
#include "resources/resource_script.h"

using namespace win32;

namespace {

// Modifiers must match exactly, so Ctrl+Shift+Z needs its own row beside Ctrl+Z. With FVIRTKEY,
// 'C' means the key itself, whatever Caps Lock says. The key names in menus.cpp are only text and
// must be changed together with these rows.
const ACCEL kAcceleratorEntries[] = {
    {FVIRTKEY | FNOINVERT | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FNOINVERT, VK_F1, ID_IMAGE_BRIGHTNESS},
    {FVIRTKEY | FNOINVERT, VK_F2, ID_IMAGE_COLORBALANCE},
    {FVIRTKEY | FNOINVERT, VK_F3, ID_IMAGE_GRAYSCALE},
    {FVIRTKEY | FNOINVERT, VK_F4, ID_IMAGE_SEPIA},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'Y', ID_EDIT_REDO},
    {FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 'Z', ID_EDIT_REDO},
    // The zoom steps: "+" is a shifted key on many keyboards, and the number pad has its own.
    {FVIRTKEY | FNOINVERT | FCONTROL, VK_OEM_PLUS, ID_ZOOM_IN},
    {FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, VK_OEM_PLUS, ID_ZOOM_IN},
    {FVIRTKEY | FNOINVERT | FCONTROL, VK_ADD, ID_ZOOM_IN},
    {FVIRTKEY | FNOINVERT | FCONTROL, VK_OEM_MINUS, ID_ZOOM_OUT},
    {FVIRTKEY | FNOINVERT | FCONTROL, VK_SUBTRACT, ID_ZOOM_OUT},
    {FVIRTKEY | FNOINVERT | FCONTROL, '0', ID_ZOOM_FIT},
};

}  // namespace

const AcceleratorTable kAccelerators{IDR_ACCELERATORS, kAcceleratorEntries, std::size(kAcceleratorEntries)};
