// Embedded colour profiles, converted to sRGB with Little CMS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32::core {

enum class ProfileInput { Rgb8, Rgbx8, Rgba8, Cmyk8, InvertedCmyk8 };

// A conversion from a file's embedded profile to sRGB; empty (Apply does nothing, Active false)
// when there is no profile, it is damaged, or it does not describe the samples given.
class SrgbConversion {
public:
    SrgbConversion() = default;
    SrgbConversion(const SrgbConversion&) = delete;
    SrgbConversion& operator=(const SrgbConversion&) = delete;
    ~SrgbConversion();

    // RGB input is converted in place; CMYK input to R, G, B and an unused sample.
    void Prepare(const std::uint8_t* profile, std::size_t size, ProfileInput input);
    bool Active() const { return transform_ != nullptr; }
    void Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;

private:
    void* transform_ = nullptr;
};

}  // namespace win32::core
