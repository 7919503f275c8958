// The Win32-shaped API that the program is written against. It is a small subset with the
// platform's names, signatures and documented behaviour; its inner working lives in core/. One
// header per subsystem; the program includes this one.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/windows.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/registry.h"
#include "platform/win32/controls.h"
#include "platform/win32/resources.h"

// The program's GUI entry, called by the process entry with the instance of its resource script.
int WinMain(win32::HINSTANCE instance, win32::HINSTANCE previous, win32::LPSTR commandLine, int showCommand);
