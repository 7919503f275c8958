/*
 * Keeps one last-error code per thread, zero until that thread sets it.
 */
#include "platform/win32.h"

namespace win32 {
namespace {

thread_local DWORD t_lastError = 0;

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

}  // namespace win32
