// Typed handle tables. A handle's value packs a generation, a slot index, its kind and a mark the
// table's owner may give it, so a stale, wrong-kind or wrongly marked handle never reaches an
// object: every look-up checks all four.
// Generations come from one counter for the process that outlives resets, so a handle from before
// a reset stays stale after it, although the tables were destroyed and built anew.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32.h"

namespace win32::core {

enum class HandleKind : std::uint8_t {
    Window = 1,
    DeviceContext,
    Bitmap,
    Brush,
    Menu,
    Icon,  // icons and cursors share one kind, as HCURSOR is HICON
    Instance,
    RegistryKey,
    Accelerators,
    File,
    FindSearch,
    ImageList,
};

inline constexpr unsigned kHandleGenerationShift = 32;
// The kind's bits of the low byte; the byte's top bit is the mark (a window's DC carries one).
inline constexpr std::uintptr_t kHandleKindMask = 0x7F;
inline constexpr std::uintptr_t kHandleMark = 0x80;
static_assert(detail::kWindowDcMark == kHandleMark);

// The process's next handle generation, never 0 (lifecycle.cpp).
std::uint32_t NewHandleGeneration();

template <class T, HandleKind Kind>
class HandleTable {
public:
    // Slot 0 is never used, so no valid handle is null.
    HandleTable() : slots_(1) {}

    std::uintptr_t Add(std::unique_ptr<T> object, bool marked = false) {
        std::size_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = slots_.size();
            if (index > detail::kHandleIndexMask) return 0;
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.generation = NewHandleGeneration();
        slot.marked = marked;
        slot.object = std::move(object);
        return Encode(index, slot);
    }

    T* Get(std::uintptr_t value) const {
        std::size_t index = IndexOf(value);
        if (index == 0) return nullptr;
        const Slot& slot = slots_[index];
        return slot.object && Encode(index, slot) == value ? slot.object.get() : nullptr;
    }
    template <class H>
    T* Get(H handle) const {
        return Get(reinterpret_cast<std::uintptr_t>(handle));
    }

    std::unique_ptr<T> Remove(std::uintptr_t value) {
        if (!Get(value)) return nullptr;
        std::size_t index = IndexOf(value);
        free_.push_back(index);
        return std::move(slots_[index].object);
    }
    template <class H>
    std::unique_ptr<T> Remove(H handle) {
        return Remove(reinterpret_cast<std::uintptr_t>(handle));
    }

    // The slot a valid handle lives in, or 0; the DC fast path is indexed by it.
    std::size_t IndexOf(std::uintptr_t value) const {
        if ((value & kHandleKindMask) != static_cast<std::uintptr_t>(Kind)) return 0;
        std::size_t index = (value >> detail::kHandleIndexShift) & detail::kHandleIndexMask;
        return index < slots_.size() ? index : 0;
    }

    template <class F>
    void ForEach(F&& f) const {
        for (std::size_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].object) f(Encode(i, slots_[i]), *slots_[i].object);
    }

private:
    struct Slot {
        std::uint32_t generation = 0;
        bool marked = false;
        std::unique_ptr<T> object;
    };
    static std::uintptr_t Encode(std::size_t index, const Slot& slot) {
        return static_cast<std::uintptr_t>(slot.generation) << kHandleGenerationShift |
               static_cast<std::uintptr_t>(index) << detail::kHandleIndexShift | static_cast<std::uintptr_t>(Kind) |
               (slot.marked ? kHandleMark : 0);
    }
    std::vector<Slot> slots_;
    std::vector<std::size_t> free_;
};

template <class H>
H ToHandle(std::uintptr_t value) {
    return reinterpret_cast<H>(value);
}

}  // namespace win32::core
