// The one program-wide record. Every field starts zero and lives as long as the process.
#pragma once

#include "platform/win32.h"

inline constexpr int kPathBytes = 256;
inline constexpr int kCurrentPathBytes = 260;
inline constexpr int kRecentCount = 4;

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
};

extern AppState App;
