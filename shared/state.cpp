/*
 * Holds the program's single ProgramState, constructed at the first call of state().
 */
#include "state.h"

namespace ruvo {

ProgramState& state() {
  static ProgramState programState;
  return programState;
}

}  // namespace ruvo
