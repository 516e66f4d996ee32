/*
 * Keeps the override in the shared host state, so ResetHostState drops it too.
 */
#include "host/dos_version.h"

#include "host/host_state.h"

namespace host {

std::optional<DosVersion> DosVersionInPlace() { return TheHostState().dosVersion; }

void OverrideDosVersion(std::optional<DosVersion> version) { TheHostState().dosVersion = version; }

}  // namespace host
