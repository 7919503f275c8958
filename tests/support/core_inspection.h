// The one way tests and benchmarks look inside the platform core, past platform/win32.h: what each
// subsystem lets them see and drive, so the reach into the core is listed in one place.
#pragma once

// Installing a back end and the reset between tests (SetBackend, ResetCoreState).
#include "platform/core/backend.h"
// The decoders alone, and the pictures they hand a desktop (DecodeBmp, DecodeIconFile, DecodeCursorFile).
#include "platform/core/codecs/bmp_decoder.h"
#include "platform/core/codecs/icon_decoder.h"
// The other image formats' decoders, behind the content's signature (DecodeImage).
#include "platform/core/codecs/image_decoders.h"
// Bitmaps and their pixel layouts, surface DCs over a framebuffer, the blit cache's forgetting.
#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/gdi/pixel_buffer.h"
#include "platform/core/gdi/state.h"
// The kernel's and the module's tables (module::FindFile and the other finders).
#include "platform/core/kernel/internal.h"
#include "platform/core/module.h"
// The registry file's parser, and a write under the store's lock (UpdateHive).
#include "platform/core/registry/format.h"
#include "platform/core/registry/store.h"
// Windows as a back end sees them: client surfaces, metrics, cursors, icons, toolbar buttons, timers.
#include "platform/core/user/internal.h"
