// The program's resources: menu, accelerators, dialog templates, bitmaps and icons.
#pragma once

#include <cstddef>

#include "platform/win32.h"

extern const win32::ResourceScript kResourceScript;

extern const win32::MenuTemplate kMainMenu;
extern const win32::AcceleratorTable kAccelerators;
extern const win32::DialogTemplate* const kDialogs;
extern const std::size_t kDialogCount;
// Drawn in resources/art and embedded by the build.
extern const win32::EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;
