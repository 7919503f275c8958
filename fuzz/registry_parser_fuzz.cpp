// Arbitrary text into the registry parser: it never crashes, and whatever it accepts comes back
// unchanged through the serialiser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/registry/format.h"

using namespace win32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace reg = win32::core::registry;
    std::optional<reg::Hive> hive = reg::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!hive) return 0;
    const std::string text = reg::Serialise(*hive);
    std::optional<reg::Hive> again = reg::Parse(text);
    if (!again || !(*again == *hive) || reg::Serialise(*again) != text) std::abort();
    return 0;
}
