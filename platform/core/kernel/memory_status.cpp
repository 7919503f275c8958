// How much physical memory the machine has and how much of it is free.
#include <unistd.h>

#include "platform/win32.h"

namespace win32 {

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) return FALSE;
    const long page = sysconf(_SC_PAGESIZE), total = sysconf(_SC_PHYS_PAGES), free = sysconf(_SC_AVPHYS_PAGES);
    if (page <= 0 || total <= 0) return FALSE;
    *status = MEMORYSTATUSEX{};
    status->dwLength = sizeof(MEMORYSTATUSEX);
    status->ullTotalPhys = static_cast<unsigned long long>(page) * static_cast<unsigned long long>(total);
    status->ullAvailPhys = free > 0 ? static_cast<unsigned long long>(page) * static_cast<unsigned long long>(free) : 0;
    status->dwMemoryLoad = static_cast<DWORD>(100 - status->ullAvailPhys * 100 / status->ullTotalPhys);
    return TRUE;
}

}  // namespace win32
