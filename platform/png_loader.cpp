#include "png_loader.h"
namespace platform {
PngResult decodePng(const std::uint8_t*, std::size_t, const PngLimits&) { return {{}, "not built yet"}; }
PngResult loadPng(const std::string&, const PngLimits&) { return {{}, "not built yet"}; }
}  // namespace platform
