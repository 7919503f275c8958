// The one program-wide record. Every field starts zero and lives as long as the process.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32.h"

inline constexpr int kPathBytes = 256;
inline constexpr int kCurrentPathBytes = 260;
inline constexpr int kRecentCount = 4;

// One step of the edit history: the pixels of a rectangle of the image as they are on the step's
// other side (before the command while it can be undone, after it while it can be redone).
struct HistoryStep {
    win32::HBITMAP pixels;  // of the area's size and the image's format; none for an empty area
    win32::RECT area;       // in image pixels, right and bottom exclusive
    std::size_t bytes;      // what the step holds, header included
};

struct EditHistory {
    std::vector<HistoryStep> steps;
    std::size_t done;        // steps[0, done) can be undone, steps[done, end) redone
    long long savedAt;       // the value of done when the image was opened or saved; -1: no longer reachable
    std::size_t bytes;       // held by all steps
    std::size_t limitBytes;  // 0 until the first step: then a quarter of physical memory
    win32::HDC surface;      // where a step's pixels are copied from and to, and read by a loop
    win32::HGDIOBJ surfaceHeld;  // what that surface holds between uses
    win32::INT loopReadsStep;    // the running loop reads the image from the step on that surface
    win32::HBITMAP spare;        // a whole image's bitmap from a dropped step, for the next one
    win32::HBITMAP spareCopyOf;  // the image bitmap whose columns [0, spareCopied) the spare holds as they are now
    win32::INT spareCopied;
    win32::RECT copyAfterLoop;   // the area the running loop changes, copied into the spare after it
    win32::INT tooLargeTold;     // this image has had a step too large to keep, and the user was told
    win32::INT tooLargePending;  // the user is to be told when the command ends
};

struct AppState {
    // Image and surfaces
    win32::HBITMAP ImageBitmap;
    win32::HDC WorkSurface;
    win32::HDC SourceSurface;
    win32::HBITMAP SourceBitmap;
    win32::HBITMAP WorkSurfaceBlank;  // what a fresh WorkSurface holds; given back when an image is taken out
    win32::INT ImageWidth;
    win32::INT ImageHeight;
    win32::INT ImageLoaded;
    win32::INT Modified;
    char CurrentPath[kCurrentPathBytes];

    // Selection and view
    win32::INT StartX, StartY, EndX, EndY;
    win32::INT ZoomMode;
    win32::INT MarqueePhase;
    win32::INT ToolbarOffset;
    win32::INT SplashShown;
    // How far the view is scrolled, in window pixels: the canvas shows the image less these.
    win32::INT ScrollX, ScrollY;
    // A selection drag under way and where the pointer last was, for scrolling on at an edge; a
    // middle-button drag and its last point; the wheel's turn not yet taken as a zoom step.
    win32::INT Dragging;
    win32::LPARAM DragPointer;
    win32::INT Panning;
    win32::POINT PanPointer;
    win32::INT ZoomWheel;

    // Operation parameters
    win32::INT BrightnessOffset;
    win32::INT RedOffset, GreenOffset, BlueOffset;
    win32::INT ApplyToSelection;

    // Settings
    win32::INT CheckBackground;
    win32::HKEY RegistryRoot;

    // Handles of the shell
    win32::HINSTANCE Instance;
    win32::HWND Toolbar;
    win32::HWND StatusBar;
    win32::HIMAGELIST HotImageList;
    win32::HCURSOR BusyCursor;
    win32::HCURSOR SavedCursor;
    win32::HWND SettingsOwner;

    // File-dialog records and path buffers
    win32::OPENFILENAME MainFileDialog;
    win32::OPENFILENAME LayerFileDialog;
    char LayerPath[kPathBytes];
    char RecentPaths[kRecentCount][kPathBytes];
    win32::HMENU RecentPopup;  // the recent-files popup, rebuilt whenever the list changes

    // The edit history (undo and redo)
    EditHistory History;
};

extern AppState App;
