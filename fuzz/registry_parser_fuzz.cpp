// Arbitrary text into the registry parser: it never crashes, and whatever it reads, from a damaged
// text too, comes back unchanged and undamaged through the serialiser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/registry/format.h"

using namespace win32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace reg = win32::core::registry;
    const reg::Parsed read = reg::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = reg::Serialise(read.hive);
    const reg::Parsed again = reg::Parse(text);
    if (again.damaged || !(again.hive == read.hive) || reg::Serialise(again.hive) != text) std::abort();
    return 0;
}
