// Paths for kit/os, converted here so that the system layer needs no codec.
#include "kit/core/native_path.h"

#include <type_traits>

#include "kit/core/utf8_codec.h"

namespace kit::core {
namespace {

template <typename Unit>
std::basic_string<Unit> inSystemForm(std::u16string_view path) {
  if constexpr (std::is_same_v<Unit, char>) {
    return toUtf8(path);
  } else {
    return std::basic_string<Unit>(path.begin(), path.end());
  }
}

}  // namespace

os::NativePath nativePath(std::u16string_view path) {
  return inSystemForm<os::NativePath::value_type>(path);
}

}  // namespace kit::core
