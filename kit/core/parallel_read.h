// A large file's document read on several threads at once: each decodes a
// range of the file's bytes straight into the text, where that range's
// units may go at most (one per byte), and the ranges then close up. The
// text is the one that reading front to back gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/parallel.h"
#include "kit/kit.h"
#include "kit/os/native_file.h"

namespace kit::core {

// What the kit's files use: ranges long enough that starting a thread is
// cheap beside decoding one.
Sharing sharingForFiles();

// Reads the document of `file` from its first byte to its end into `text`,
// which is empty and has room reserved for `size` units, `size` being the
// file's stated size. Returns false, having read nothing, when `size` does
// not make two ranges or the room is not there; throws std::runtime_error
// when the system could not read the file.
bool readDocumentInParallel(os::NativeFile& file, std::uint64_t size, Text& text,
                            const Sharing& sharing);

}  // namespace kit::core
