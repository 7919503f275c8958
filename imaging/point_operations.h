// Operations that replace every pixel of the Selection by a function of that pixel alone.
#pragma once

#include "app/app_state.h"

void InvertColors(HWND window);
void Grayscale(HWND window);
void Sepia(HWND window);
void ExtractRed(HWND window);
void ExtractGreen(HWND window);
void ExtractBlue(HWND window);
void MagicFilter(HWND window);

// One sequence for the whole run: 41 first.
INT NextRandom();
