#include "resources/resource_script.h"

const win32::ResourceScript kResourceScript{&kMainMenu, 1, &kAccelerators, 1, kDialogs, kDialogCount, nullptr, 0};
