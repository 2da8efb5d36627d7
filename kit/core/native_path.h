// The kit's text of a path, in the form the system's file calls take.
#pragma once

#include <string_view>

#include "kit/os/native_path.h"

namespace kit::core {

// UTF-8 where the system names files in bytes (an unpaired surrogate as
// U+FFFD), the same units where it names them in UTF-16. The caller has cut
// the path at its first zero unit.
os::NativePath nativePath(std::u16string_view path);

}  // namespace kit::core
