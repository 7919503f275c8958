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
};

extern AppState App;
