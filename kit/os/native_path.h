// A file's path in the form the system's file calls take: UTF-8 bytes on
// POSIX systems, UTF-16 units for Windows' wide calls. The core makes it from
// the kit's text once (kit/core/native_path.h), so that kit/os needs no codec.
#pragma once

#include <filesystem>

namespace kit::os {

// std::filesystem's own native form, which the standard library sets for
// each platform.
using NativePath = std::filesystem::path::string_type;

}  // namespace kit::os
