// The memory behind a bitmap's pixels: a contiguous array of 32-bit values, used like a vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace win32::core {

// Large stores are mapped straight from the kernel on huge pages where it offers them: their pages
// come zeroed, and a few hundred of them fault where thousands of small ones would. A few large
// stores given back are kept for the next of their size, whose pages have then faulted already.
// Growing throws std::bad_alloc when memory is short, as the standard containers do.
class PixelBuffer {
public:
    using value_type = std::uint32_t;
    using iterator = std::uint32_t*;
    using const_iterator = const std::uint32_t*;

    PixelBuffer() = default;
    PixelBuffer(std::size_t count, std::uint32_t value) { assign(count, value); }
    PixelBuffer(std::initializer_list<std::uint32_t> values);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept { swap(other); }
    PixelBuffer& operator=(PixelBuffer other) noexcept {
        swap(other);
        return *this;
    }
    ~PixelBuffer() { Release(); }

    // count pixels whose values are left for the caller to write before any is read.
    void AllocateForOverwrite(std::size_t count);
    void assign(std::size_t count, std::uint32_t value);
    // Keeps the pixels that fit; the new ones are zero.
    void resize(std::size_t count);
    void swap(PixelBuffer& other) noexcept;

    std::uint32_t* data() { return data_; }
    const std::uint32_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint32_t& operator[](std::size_t i) { return data_[i]; }
    std::uint32_t operator[](std::size_t i) const { return data_[i]; }
    iterator begin() { return data_; }
    iterator end() { return data_ + size_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }

private:
    // Replaces the storage by room for count pixels, size 0; true when the new room reads as zero.
    bool Reserve(std::size_t count);
    void Release() noexcept;

    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;  // from mmap, else from new[]
};

bool operator==(const PixelBuffer& a, const PixelBuffer& b);

}  // namespace win32::core
