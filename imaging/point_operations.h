// Operations that replace every pixel of the Selection by a function of that pixel alone.
#pragma once

#include "program/app_state.h"

void InvertColors(win32::HWND window);
void Grayscale(win32::HWND window);
void Sepia(win32::HWND window);
void ExtractRed(win32::HWND window);
void ExtractGreen(win32::HWND window);
void ExtractBlue(win32::HWND window);
void MagicFilter(win32::HWND window);

// One sequence for the whole run: 41 first.
win32::INT NextRandom();
