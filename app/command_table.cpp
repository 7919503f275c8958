/*
 * Turns a command number into a call of the function that carries it out. DispatchCommand gets the
 * number from the window procedure or from the batch runner, walks the table from the top and
 * calls the first match with the window it was given. Handlers that need a second argument, such
 * as a recent-file index or a zoom mode, are wrapped in small lambdas that fix it.
 */
#include "app/shell.h"
#include "history/edit_history.h"
#include "imaging/adjustments.h"
#include "imaging/layer_blend.h"
#include "imaging/neighbourhood_filters.h"
#include "imaging/point_operations.h"
#include "program/commands.h"
#include "storage/bitmap_files.h"
#include "storage/dropped_and_pasted.h"
#include "view/status_line.h"
#include "view/zoom_steps.h"

using namespace win32;

namespace {

struct Command {
    // As wide as the low word of wParam, which is the part the window procedure passes on.
    WORD number;
    // A plain function pointer, so a lambda in the table converts to it only while it captures
    // nothing.
    void (*handler)(HWND window);
};

// Toolbar buttons are separate numbers that run their menu twin's handler.
const Command kCommands[] = {
    {ID_FILE_OPEN, OpenImageFile},
    {ID_TOOLBAR_OPEN, OpenImageFile},
    {ID_FILE_SAVE, SaveImageFile},
    {ID_TOOLBAR_SAVE, SaveImageFile},
    {ID_RECENT_FILE1, [](HWND w) { OpenRecentFile(w, 0); }},
    {ID_RECENT_FILE2, [](HWND w) { OpenRecentFile(w, 1); }},
    {ID_RECENT_FILE3, [](HWND w) { OpenRecentFile(w, 2); }},
    {ID_RECENT_FILE4, [](HWND w) { OpenRecentFile(w, 3); }},
    {ID_FILE_SETTINGS, SettingsCommand},
    {ID_FILE_EXIT, ExitCommand},
    {ID_EDIT_COPY, CopyImageToClipboard},
    {ID_EDIT_PASTE, PasteImage},
    {ID_EDIT_UNDO, UndoCommand},
    {ID_TOOLBAR_UNDO, UndoCommand},
    {ID_EDIT_REDO, RedoCommand},
    {ID_TOOLBAR_REDO, RedoCommand},
    {ID_IMAGE_BRIGHTNESS, AdjustBrightness},
    {ID_TOOLBAR_BRIGHTNESS, AdjustBrightness},
    {ID_IMAGE_COLORBALANCE, AdjustColorBalance},
    {ID_TOOLBAR_COLORBALANCE, AdjustColorBalance},
    {ID_IMAGE_INVERT, InvertColors},
    {ID_IMAGE_GRAYSCALE, Grayscale},
    {ID_IMAGE_SEPIA, Sepia},
    {ID_EXTRACT_RED, ExtractRed},
    {ID_EXTRACT_GREEN, ExtractGreen},
    {ID_EXTRACT_BLUE, ExtractBlue},
    {ID_IMAGE_LAYER, BlendLayer},
    {ID_TOOLBAR_LAYER, BlendLayer},
    {ID_FILTER_BLUR, Blur},
    {ID_TOOLBAR_BLUR, Blur},
    {ID_FILTER_SHARPEN, Sharpen},
    {ID_FILTER_EDGE, EdgeEmphasis},
    {ID_FILTER_MAGIC, MagicFilter},
    {ID_FILTER_ENGRAVE, Engrave},
    {ID_ZOOM_50, [](HWND w) { ZoomCommand(w, 2); }},
    {ID_ZOOM_100, [](HWND w) { ZoomCommand(w, 0); }},
    {ID_ZOOM_200, [](HWND w) { ZoomCommand(w, 1); }},
    {ID_ZOOM_IN, ZoomInCommand},
    {ID_ZOOM_OUT, ZoomOutCommand},
    {ID_ZOOM_FIT, ZoomFitCommand},
    {ID_HELP_ABOUT, AboutCommand},
};

}  // namespace

// The guards and endings belong to the handlers; the dispatcher adds nothing of its own.
void DispatchCommand(HWND window, WORD command) {
    // A number without an entry falls out of the loop and does nothing. If a number stood twice,
    // just the first entry would run.
    for (const Command& c : kCommands) {
        if (c.number == command) {
            c.handler(window);
            return;
        }
    }
}
