// The program's whole state: the last event code and the two dialog results.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace ruvo {

struct ProgramState {
  std::int32_t lastEvent = 0;
  kit::Text openPath;
  kit::Text savePath;
};

ProgramState& state();

}  // namespace ruvo
