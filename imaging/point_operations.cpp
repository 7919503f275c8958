#include "imaging/point_operations.h"

#include "imaging/color_rules.h"
#include "imaging/operation_frame.h"

using namespace win32;

namespace {

using S = FrameStep;

const FrameRow kInvertRow{{S::ImageCheck, S::TimerStop, S::PixelLoop, S::TimerRestart, S::MarkModified, S::Repaint},
                          "色の反転... %d%%", Region::Selection};
// Greyscale, sepia, the extractions and the magic filter (which draws its offset first). They mark
// the image modified too: without it, closing after them would drop the edit unasked.
const FrameRow kQuickRow{{S::ImageCheck, S::PixelLoop, S::MarkModified, S::Repaint}, nullptr, Region::Selection};

// The rule is a callable type, not a function pointer, so the column loop inlines it.
template <class F, class G>
void RunPointOperation(const FrameRow& row, HWND window, F pixelRule, G colourRule) {
    RunOperation(row, window, [pixelRule, colourRule](const ColumnSpan& column) {
        MapColumn(column, pixelRule, ColourRows(colourRule));
    });
}
template <class F>
void RunPointOperation(const FrameRow& row, HWND window, F pixelRule) {
    RunPointOperation(row, window, pixelRule, pixelRule);
}

std::uint32_t g_randomState = 1;

template <std::int32_t (*Rule)(std::int32_t)>
constexpr auto Inline = [](std::int32_t c) { return Rule(c); };

}  // namespace

INT NextRandom() {
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<INT>((g_randomState >> 16) & 0x7FFF);
}

void InvertColors(HWND window) { RunPointOperation(kInvertRow, window, Inline<InvertRule>, Inline<InvertColour>); }
void Grayscale(HWND window) { RunPointOperation(kQuickRow, window, Inline<GrayscaleRule>, Inline<GrayscaleColour>); }
void Sepia(HWND window) { RunPointOperation(kQuickRow, window, Inline<SepiaRule>, Inline<SepiaColour>); }
void ExtractRed(HWND window) { RunPointOperation(kQuickRow, window, Inline<ExtractRedRule>); }
void ExtractGreen(HWND window) { RunPointOperation(kQuickRow, window, Inline<ExtractGreenRule>); }
void ExtractBlue(HWND window) { RunPointOperation(kQuickRow, window, Inline<ExtractBlueRule>); }

// The offset is drawn before the image check, so a refused command still uses up one value.
void MagicFilter(HWND window) {
    std::int32_t offset = NextRandom();
    RunPointOperation(kQuickRow, window, [offset](std::int32_t c) { return MagicRule(c, offset); });
}
