// The journal a window's framebuffer keeps of what was drawn into it (frame_journal.cpp). Every
// drawing call into a frame tells it through the one entry in drawing.cpp, and nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/gdi/state.h"

namespace win32::core::gdi {

// Draws an operation as its call would, with no bookkeeping; gives the frame pixels it wrote. The
// journal draws the operations of the last paint with it when a paint goes another way.
using Painter = RECT (*)(const DcView& dest, const DcView* src, const Operation& op);

struct PaintMemo;

class FrameJournal {
public:
    explicit FrameJournal(Painter paint);
    ~FrameJournal();
    FrameJournal(const FrameJournal&) = delete;
    FrameJournal& operator=(const FrameJournal&) = delete;

    void BeginPaint(Bitmap& frame);
    void EndPaint(Bitmap& frame);
    // Before an operation: true when the frame already holds what it would draw, so it is done.
    bool Skips(Bitmap& frame, const Operation& op, const DcView& d, const DcView* s);
    // After an operation, with the frame pixels it wrote.
    void Drew(Bitmap& frame, const Operation& op, const DcView& d, const DcView* s, const RECT& written);
    // Before SetPixel overwrites the pixel at `at`.
    void Pixel(Bitmap& frame, std::uint32_t* at);
    // Before the frame is read: afterwards it holds what it shows.
    void BeforeRead(Bitmap& frame);
    // The frame was resized in place.
    void Resized();
    // The parts of the frame that may differ from what it held at the last call, as bands of rows
    // cut into spans, top to bottom; false when any pixel may.
    bool TakeDamage(Bitmap& frame, std::vector<RECT>* spans);

private:
    std::unique_ptr<PaintMemo> m_;
};

}  // namespace win32::core::gdi
