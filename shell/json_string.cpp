/*
 * Turns text into a quoted JSON string by decoding one UTF-8 character at a time and escaping,
 * replacing or copying it.
 */
#include "shell/json_string.h"

#include <cstdio>

#include "terminal/cp437.h"
#include "terminal/utf8.h"

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const terminal::Utf8Character character = terminal::DecodeUtf8(text);
    // A character cut off at the end is as bad as a stray byte.
    const std::size_t length = character.length == 0 ? text.size() : character.length;
    // Length 0 marks the cut-off character: the rest of the text is consumed for one U+FFFD, since
    // removing 0 bytes would loop forever.
    const char32_t c = character.length == 0 ? U'\uFFFD' : character.codePoint.value_or(U'\uFFFD');
    if (c == U'"' || c == U'\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      json += escaped;
    } else {
      terminal::AppendUtf8(json, c);
    }
    text.remove_prefix(length);
  }
  return json + "\"";
}
