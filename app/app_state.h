// The one program-wide record. Every field starts zero and lives as long as the process.
#pragma once

#include "platform/win32.h"

using namespace win32;

inline constexpr int kPathBytes = 256;
inline constexpr int kCurrentPathBytes = 260;
inline constexpr int kRecentCount = 4;

struct AppState {
    // Image and surfaces
    HBITMAP ImageBitmap;
    HDC WorkSurface;
    HDC SourceSurface;
    HBITMAP SourceBitmap;
    HBITMAP WorkSurfaceBlank;  // what a fresh WorkSurface holds; given back when an image is taken out
    INT ImageWidth;
    INT ImageHeight;
    INT ImageLoaded;
    INT Modified;
    char CurrentPath[kCurrentPathBytes];

    // Selection and view
    INT StartX, StartY, EndX, EndY;
    INT ZoomMode;
    INT MarqueePhase;
    INT ToolbarOffset;
    INT SplashShown;

    // Operation parameters
    INT BrightnessOffset;
    INT RedOffset, GreenOffset, BlueOffset;
    INT ApplyToSelection;

    // Settings
    INT CheckBackground;
    HKEY RegistryRoot;

    // Handles of the shell
    HINSTANCE Instance;
    HWND Toolbar;
    HWND StatusBar;
    HIMAGELIST HotImageList;
    HCURSOR BusyCursor;
    HCURSOR SavedCursor;
    HWND SettingsOwner;

    // File-dialog records and path buffers
    OPENFILENAME MainFileDialog;
    OPENFILENAME LayerFileDialog;
    char LayerPath[kPathBytes];
    char RecentPaths[kRecentCount][kPathBytes];
};

extern AppState App;
