/*
 * Holds the one configuration record, built with the defaults on first use.
 */
#include "config/config_state.h"

ConfigState& TheConfigState() {
  static ConfigState state;
  return state;
}

ConfigRecord& Configuration() { return TheConfigState().configuration; }

void ResetConfigState() { TheConfigState() = ConfigState{}; }
