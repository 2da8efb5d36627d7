// What both document dialogs offer.
#pragma once

#include "kit/kit.h"

namespace ruvo {

inline const kit::Text ALL_FILES_PATTERN = u"All files (*.*)|*.*";

// The save dialog's default: folder "desktop:", name "nonamed.txt".
inline const kit::Text SAVE_DEFAULT_FILE = u"desktop:\\nonamed.txt";

}  // namespace ruvo
