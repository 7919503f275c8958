/*
 * Turns a comma-separated list of named operations into steps that carry a table entry and its
 * checked values. The list is cut at commas, each item is split at its first equals sign, and the
 * entry found for the name decides how the rest is read. Parsing stops at the first bad item,
 * whose text goes into the error message with the reason.
 */
#include "batch/operations.h"

#include <charconv>
#include <string_view>

#include "program/commands.h"

using namespace win32;

namespace {

using V = OperationValues;

// The menus' order; "grayscale" is the other spelling of the same command.
const std::vector<OperationName> kOperations = {
    {"red", ID_EXTRACT_RED, V::None, "赤の抽出"},
    {"green", ID_EXTRACT_GREEN, V::None, "緑の抽出"},
    {"blue", ID_EXTRACT_BLUE, V::None, "青の抽出"},
    {"brightness", ID_IMAGE_BRIGHTNESS, V::Offset, "明るさの調整: brightness=N (N は -255 から 255)"},
    {"balance", ID_IMAGE_COLORBALANCE, V::ThreeOffsets, "カラーバランス: balance=赤:緑:青 (それぞれ -255 から 255)"},
    {"invert", ID_IMAGE_INVERT, V::None, "色の反転"},
    {"greyscale", ID_IMAGE_GRAYSCALE, V::None, "グレースケール"},
    {"grayscale", ID_IMAGE_GRAYSCALE, V::None, "グレースケール"},
    {"sepia", ID_IMAGE_SEPIA, V::None, "セピア"},
    {"layer", ID_IMAGE_LAYER, V::LayerFile, "レイヤー: layer=ファイル (その画像と半分ずつ重ねる)"},
    {"blur", ID_FILTER_BLUR, V::None, "ぼかす"},
    {"sharpen", ID_FILTER_SHARPEN, V::None, "シャープ"},
    {"edge", ID_FILTER_EDGE, V::None, "エッジ浮かし"},
    {"magic", ID_FILTER_MAGIC, V::None, "マジックフィルタ"},
    {"engrave", ID_FILTER_ENGRAVE, V::None, "彫り"},
};

// The sliders of the brightness and colour balance dialogs.
constexpr int kMinOffset = -255;
constexpr int kMaxOffset = 255;

// Accepts a decimal integer within the offset bounds, after dropping a leading plus, which
// from_chars itself would reject. Requiring the parse to stop at the end refuses "40px", and the
// range is tested only once the conversion has succeeded.
bool ParseOffset(std::string_view text, int* value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, *value);
    return !text.empty() && failure == std::errc() && stop == end && *value >= kMinOffset && *value <= kMaxOffset;
}

// Each refusal in the switch sets *why, which the caller reads as the sign of failure. A refused
// step may already hold some offsets, so it must be dropped.
bool ParseValues(const OperationName& op, std::string_view text, bool given, OperationStep* step, std::string* why) {
    switch (op.values) {
    case V::None:
        // The flag tells "invert=" from "invert": the text is empty in both, but the first is
        // refused.
        if (given) *why = "値はとりません";
        return !given;
    case V::Offset:
        if (ParseOffset(text, &step->offsets[0])) return true;
        *why = "値は -255 から 255 の整数です (例 brightness=40)";
        return false;
    case V::ThreeOffsets: {
        int parts = 0;
        bool good = true;
        for (std::size_t start = 0; good; ++parts) {
            const std::size_t colon = text.find(':', start);
            // The count is tested first, so a fourth part never reaches offsets[3]. For "10:-5:0"
            // the break skips the last increment and leaves parts at 2; "10:-5" leaves it at 1 and
            // is refused.
            good = parts < 3 && ParseOffset(text.substr(start, colon == std::string_view::npos ? colon : colon - start), &step->offsets[parts]);
            if (colon == std::string_view::npos) break;
            start = colon + 1;
        }
        if (good && parts == 2) return true;
        *why = "値は 赤:緑:青 の三つで、それぞれ -255 から 255 の整数です (例 balance=10:-5:0)";
        return false;
    }
    case V::LayerFile:
        if (!text.empty()) {
            step->layerPath = std::string(text);
            return true;
        }
        *why = "重ねる画像のファイルを指定してください (例 layer=over.bmp)";
        return false;
    }
    return false;
}

}  // namespace

const std::vector<OperationName>& OperationNames() { return kOperations; }

bool ParseOperations(const std::string& list, std::vector<OperationStep>* steps, std::string* error) {
    steps->clear();
    std::string_view rest = list;
    // An empty list or a trailing comma yields an empty item, which is refused, so success means
    // at least one step.
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const OperationName* found = nullptr;
        for (const OperationName& op : kOperations)
            if (name == op.name) found = &op;
        std::string why;
        OperationStep step;
        step.operation = found;
        if (!found)
            why = item.empty() ? "操作の名前がありません" : "その名前の操作はありません (lumatrove --help で一覧)";
        else if (ParseValues(*found, equals == std::string_view::npos ? "" : item.substr(equals + 1),
                             equals != std::string_view::npos, &step, &why))
            steps->push_back(std::move(step));
        if (!why.empty()) {
            *error = "「" + std::string(item) + "」: " + why;
            return false;
        }
        if (comma == std::string_view::npos) return true;
        rest.remove_prefix(comma + 1);
    }
}
