// info --json of a dump file of any bytes under a name of any bytes. Findings: a sanitizer's
// report, and a report that is not one line of valid UTF-8 (RFC 3629) holding one strict JSON
// value (RFC 8259): an object with info's members in their order, each of its kind; the name
// as it was when it is UTF-8; each header text with as many characters as the field holds
// bytes; the version, record count and size those of the bytes; and problems where the bytes
// show one.
//
// The first byte is the name's length; that many bytes are the name, the rest are the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "link/dump_file.h"
#include "shell/dump_file_contents.h"
#include "shell/info_command.h"

namespace {

// A file of this run's own, removed when the run ends (kept on the heap for the removal).
const std::string& FileName() {
  static const std::string* const name = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kavella-fuzz-info-" + std::to_string(std::random_device{}()) + ".DMP");
    auto* made = new std::string(path.string());
    std::atexit([] { std::filesystem::remove(FileName()); });
    return made;
  }();
  return *name;
}

// The code points of UTF-8 text, or none when it is not UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF, no character cut off at the end.
std::optional<std::u32string> DecodeStrictUtf8(std::string_view text) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (more != 0 && i + more >= text.size()) return std::nullopt;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    decoded += c;
    i += 1 + more;
  }
  return decoded;
}

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Json {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  std::string text;               // a string's characters in UTF-8, a number as written
  std::vector<Json> items;        // an array's
  std::vector<std::string> keys;  // an object's, in order
  std::vector<Json> values;       // the object's values, key by key
};

// RFC 8259 to the letter, over text already known to be UTF-8. Any departure ends the run.
class StrictJsonReader {
 public:
  explicit StrictJsonReader(std::string_view text) : text_(text) {}

  Json Document() {
    Json value = Value(0);
    SkipBlanks();
    if (at_ != text_.size()) fuzz::Fail("bytes after the JSON value");
    return value;
  }

 private:
  static constexpr int kDeepest = 8;  // info nests two deep

  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  void Expect(char c) {
    if (!Take(c)) fuzz::Fail("JSON that is not well formed");
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++at_;
  }
  bool Digit() const { return Peek() >= '0' && Peek() <= '9'; }

  Json Value(int depth) {
    if (depth > kDeepest) fuzz::Fail("JSON nested deeper than info's");
    SkipBlanks();
    Json value;
    switch (Peek()) {
      case '{':
        value.kind = Json::Kind::Object;
        ++at_;
        SkipBlanks();
        if (Take('}')) return value;
        do {
          SkipBlanks();
          value.keys.push_back(String());
          SkipBlanks();
          Expect(':');
          value.values.push_back(Value(depth + 1));
          SkipBlanks();
        } while (Take(','));
        Expect('}');
        return value;
      case '[':
        value.kind = Json::Kind::Array;
        ++at_;
        SkipBlanks();
        if (Take(']')) return value;
        do {
          value.items.push_back(Value(depth + 1));
          SkipBlanks();
        } while (Take(','));
        Expect(']');
        return value;
      case '"':
        value.kind = Json::Kind::String;
        value.text = String();
        return value;
      default:
        break;
    }
    for (const std::string_view literal : {"null", "true", "false"}) {
      if (text_.substr(at_).starts_with(literal)) {
        at_ += literal.size();
        value.kind = literal == "null" ? Json::Kind::Null : Json::Kind::Boolean;
        value.text = literal;
        return value;
      }
    }
    value.kind = Json::Kind::Number;
    value.text = Number();
    return value;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::string Number() {
    const std::size_t start = at_;
    Take('-');
    if (!Take('0')) {
      if (!Digit()) fuzz::Fail("JSON that is not well formed");
      while (Digit()) ++at_;
    }
    if (Take('.')) {
      if (!Digit()) fuzz::Fail("a JSON number without digits after its point");
      while (Digit()) ++at_;
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digit()) fuzz::Fail("a JSON number without digits in its exponent");
      while (Digit()) ++at_;
    }
    return std::string(text_.substr(start, at_ - start));
  }

  unsigned Hex4() {
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = Peek();
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        fuzz::Fail("a \\u escape without four hexadecimal digits");
      }
      value = value * 16 + digit;
      ++at_;
    }
    return value;
  }

  std::string String() {
    Expect('"');
    std::string decoded;
    for (;;) {
      if (at_ == text_.size()) fuzz::Fail("a JSON string that does not end");
      const char c = text_[at_++];
      if (c == '"') return decoded;
      if (static_cast<unsigned char>(c) < 0x20) fuzz::Fail("a control byte inside a JSON string");
      if (c != '\\') {
        decoded += c;
        continue;
      }
      if (at_ == text_.size()) fuzz::Fail("a JSON string that does not end");
      const char escaped = text_[at_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          decoded += escaped;
          break;
        case 'b':
          decoded += '\b';
          break;
        case 'f':
          decoded += '\f';
          break;
        case 'n':
          decoded += '\n';
          break;
        case 'r':
          decoded += '\r';
          break;
        case 't':
          decoded += '\t';
          break;
        case 'u': {
          char32_t code = Hex4();
          // A surrogate escape is JSON only as the first of a pair; alone it stands for no
          // character, and a reader in another language fails on it.
          if (code >= 0xDC00 && code <= 0xDFFF) fuzz::Fail("a lone low surrogate escape");
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!Take('\\') || !Take('u')) fuzz::Fail("a lone high surrogate escape");
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) fuzz::Fail("a lone high surrogate escape");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(decoded, code);
          break;
        }
        default:
          fuzz::Fail("an escape that JSON has not");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The text of a header field as the file holds it: a length byte, then capacity bytes, the
// length above the capacity counting as the capacity and the text ending at its first NUL.
std::size_t FieldLength(const std::uint8_t* header, std::size_t offset, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(header[offset], capacity);
  const auto* text = header + offset + 1;
  return static_cast<std::size_t>(std::find(text, text + length, 0) - text);
}

void ExpectNumber(const Json& value, std::uint64_t expected, const char* what) {
  if (value.kind != Json::Kind::Number || value.text != std::to_string(expected)) fuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzMachine machine;
  if (size == 0) return 0;
  const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
  const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
  const std::uint8_t* file = data + 1 + nameLength;
  const std::size_t fileSize = size - 1 - nameLength;
  {
    std::ofstream out(FileName(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(fileSize));
  }
  DumpFileContents contents;
  if (ReadDumpFileContents(FileName(), contents) != DumpFileRead::Read) {
    fuzz::Fail("the file does not read");
  }
  const std::string report = InfoJson(name, contents);

  if (!report.ends_with('\n') || report.find('\n') != report.size() - 1) {
    fuzz::PrintBytes("report", report);
    fuzz::Fail("the report is not one line");
  }
  const std::string_view line(report.data(), report.size() - 1);
  if (!DecodeStrictUtf8(line)) {
    fuzz::PrintBytes("report", report);
    fuzz::Fail("the report is not UTF-8");
  }
  const Json object = StrictJsonReader(line).Document();

  const std::vector<std::string> keys = {"file",   "model",   "serialNumber", "date", "notes1",
                                         "notes2", "version", "records",      "size", "problems"};
  if (object.kind != Json::Kind::Object || object.keys != keys) {
    fuzz::Fail("not the members info reports, in their order");
  }
  const auto member = [&object, &keys](std::string_view key) -> const Json& {
    return object
        .values[static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin())];
  };
  if (member("file").kind != Json::Kind::String) fuzz::Fail("a file that is not a string");
  if (DecodeStrictUtf8(name) && member("file").text != name) {
    fuzz::Fail("a UTF-8 name that does not read back as itself");
  }

  const bool hasHeader = fileSize >= kDumpHeaderSize;
  struct Field {
    const char* key;
    std::size_t offset;
    std::size_t capacity;
  };
  constexpr Field kFields[] = {{"model", 29, 10},
                               {"serialNumber", 40, 10},
                               {"date", 51, 10},
                               {"notes1", 62, 40},
                               {"notes2", 103, 40}};
  for (const Field& field : kFields) {
    const Json& value = member(field.key);
    if (!hasHeader) {
      if (value.kind != Json::Kind::Null) fuzz::Fail("a header text without a header");
      continue;
    }
    if (value.kind != Json::Kind::String) fuzz::Fail("a header text that is not a string");
    // Each code-page-437 byte is one character.
    if (DecodeStrictUtf8(value.text)->size() != FieldLength(file, field.offset, field.capacity)) {
      fuzz::Fail("a header text of another length than its field's");
    }
  }
  if (hasHeader) {
    ExpectNumber(member("version"), file[27] | (file[28] << 8), "not the header's version");
  } else if (member("version").kind != Json::Kind::Null) {
    fuzz::Fail("a version without a header");
  }
  const std::uint64_t body = hasHeader ? fileSize - kDumpHeaderSize : 0;
  ExpectNumber(member("records"), body / kDumpRecordSize, "not the whole records counted");
  ExpectNumber(member("size"), fileSize, "not the file's size");

  const Json& problems = member("problems");
  if (problems.kind != Json::Kind::Array) fuzz::Fail("problems that are no list");
  for (const Json& problem : problems.items) {
    if (problem.kind != Json::Kind::String || problem.text.empty()) {
      fuzz::Fail("a problem that is no text");
    }
  }
  const bool damaged = !hasHeader ||
                       std::memcmp(file, kDumpSignature.data(), kDumpSignature.size()) != 0 ||
                       (file[27] | (file[28] << 8)) != kDumpVersion || body % kDumpRecordSize != 0;
  if (damaged && problems.items.empty()) fuzz::Fail("a damaged file without a problem");
  // Only an upload's temporary (".NAME.part") is damaged by its name alone.
  if (!damaged && !name.ends_with(".part") && !problems.items.empty()) {
    fuzz::Fail("a problem in a sound file");
  }
  return 0;
}
