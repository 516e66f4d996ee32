// The current directory, which an empty dump path stands for.
#pragma once

#include <string>

namespace host {

// The current directory without a trailing "/" (except for the root itself); empty when the
// system cannot name it.
std::string CurrentDirectory();

}  // namespace host
