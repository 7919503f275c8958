/*
 * Converts pixels from an embedded colour profile to sRGB through a Little CMS transform. Prepare
 * builds the transform only if the profile opens and its colour space matches the samples; Apply
 * runs it, and the destructor releases it. While the handle is null, Apply leaves the output
 * buffer untouched.
 */
#include "platform/core/codecs/color_profile.h"

#include <lcms2.h>

namespace win32::core {
namespace {

struct InputFormat {
    cmsUInt32Number in;
    cmsUInt32Number out;
    cmsColorSpaceSignature space;
};
// Indexed by the value of ProfileInput, so the entries must keep that enum's order: InvertedCmyk8
// is 4 and picks the last one.
constexpr InputFormat kFormats[] = {
    {TYPE_RGB_8, TYPE_RGB_8, cmsSigRgbData},       {TYPE_RGBA_8, TYPE_RGBA_8, cmsSigRgbData},
    {TYPE_RGBA_8, TYPE_RGBA_8, cmsSigRgbData},     {TYPE_CMYK_8, TYPE_RGBA_8, cmsSigCmykData},
    {TYPE_CMYK_8_REV, TYPE_RGBA_8, cmsSigCmykData},
};

// A profile that Little CMS cannot read is ignored; it must not print anything.
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

SrgbConversion::~SrgbConversion() {
    if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void SrgbConversion::Prepare(const std::uint8_t* profile, std::size_t size, ProfileInput input) {
    // An ICC header alone takes 128 bytes; the upper bound keeps the 32-bit size cast below
    // lossless.
    if (!profile || size < 128 || size > 0x7FFFFFFF) return;
    // A static initialiser, so the handler is installed once, before the first profile is opened.
    static const bool quiet = (cmsSetLogErrorHandler(Quiet), true);
    (void)quiet;
    const InputFormat& f = kFormats[static_cast<int>(input)];
    cmsHPROFILE source = cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size));
    if (!source) return;
    if (cmsGetColorSpace(source) == f.space) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Little CMS converts only the colour channels; without this flag the alpha bytes of the
        // output would not be written.
        const cmsUInt32Number flags = input == ProfileInput::Rgba8 ? cmsFLAGS_COPY_ALPHA : 0;
        transform_ = cmsCreateTransform(source, f.in, srgb, f.out, INTENT_PERCEPTUAL, flags);
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(source);
}

void SrgbConversion::Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    if (transform_) cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), in, out, static_cast<cmsUInt32Number>(pixels));
}

}  // namespace win32::core
