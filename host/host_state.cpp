/*
 * Builds one state on first use; a reset assigns over it, so references to it stay valid.
 */
#include "host/host_state.h"

namespace host {

HostState& TheHostState() {
  static HostState state;
  return state;
}

void ResetHostState() { TheHostState() = HostState{}; }

}  // namespace host
