/*
 * Gathers the menu, accelerator, dialog and embedded file tables into one record.
 */
#include "resources/resource_script.h"

using namespace win32;

const win32::ResourceScript kResourceScript{&kMainMenu, 1, &kAccelerators, 1, kDialogs, kDialogCount, kEmbeddedFiles,
                                         kEmbeddedFileCount};
