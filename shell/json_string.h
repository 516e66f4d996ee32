// Text as a JSON string for the commands' output to scripts: quoted, with quotes, backslashes
// and control characters escaped, and bytes that are no UTF-8 (a file name may hold them) as
// U+FFFD, so that the output is always valid JSON.
#pragma once

#include <string>
#include <string_view>

std::string JsonString(std::string_view text);
