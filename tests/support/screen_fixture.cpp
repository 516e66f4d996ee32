/*
 * Gives each screen test a clean program state and lets it check the screen by reading the
 * program's text memory. SetUp resets the layers and then plugs in the fixture's own clock and
 * terminal; TearDown resets again while those two members still exist, so the seams let go of them
 * in time. Keys go in through the terminal, whereas RowText, AttrAt and ExpectRegion read the
 * cells of host::Video() directly.
 */
#include "tests/support/screen_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "config/config_state.h"
#include "controls/controls_state.h"
#include "host/host_state.h"
#include "host/seams.h"
#include "host/text_memory.h"
#include "screen/screen_state.h"
#include "system/system_state.h"

namespace {

// No wait of the program is longer than 65.5 s; a test still waiting after a virtual day gave
// too few keys, and would otherwise run for ever.
constexpr std::uint64_t kRunawayMs = 24ull * 60 * 60 * 1000;

// Columns and rows count from 1, the cell array from 0, row by row: with 80 columns, (1, 2) is
// index (2 - 1) * 80 + 1 - 1 = 80. The caller keeps both numbers within the screen.
const host::Cell& CellOf(int col, int row) {
  return host::Video().cells[static_cast<std::size_t>((row - 1) * host::kColumns + col - 1)];
}

// Every layer's state as a fresh program has it. Between tests the seams are the inert ones,
// so that they never point at a finished test's terminal.
void ResetAllLayers() {
  ResetConfigState();
  ResetControlsState();
  ResetScreenState();
  ResetSystemState();
  host::ResetHostState();
}

}  // namespace

void ScreenTest::SetUp() {
  ResetAllLayers();
  // The reset puts the inert seams in, so it has to come before these two calls; after them it
  // would unplug the test's clock and terminal.
  host::UseClock(clock);
  host::UseTerminal(terminal);
  // The limit is 86,400,000 ms of virtual time. The abort ends the whole test program, because a
  // failure recorded here would not end the wait.
  clock.At(kRunawayMs, [] {
    std::fputs("A wait went on past a virtual day: the test typed too few keys.\n", stderr);
    std::abort();
  });
}

void ScreenTest::TearDown() { ResetAllLayers(); }

void ScreenTest::Type(std::initializer_list<host::Keystroke> keys) { terminal.Type(keys); }

void ScreenTest::TypeAt(std::uint64_t afterMs, std::initializer_list<host::Keystroke> keys) {
  terminal.TypeAt(afterMs, keys);
}

std::string ScreenTest::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= host::kColumns; ++col) text += static_cast<char>(CellOf(col, row).ch);
  return text;
}

std::uint8_t ScreenTest::AttrAt(int col, int row) const { return CellOf(col, row).attr; }

// Collects the mismatches of both pictures and reports them in one failure, after which the test
// goes on. Each picture is checked only as far as its own rows and strings reach, so the two may
// differ in size.
void ScreenTest::ExpectRegion(int left, int top, const std::vector<std::string>& text,
                              const std::vector<std::string>& attrs) const {
  std::ostringstream mismatches;
  auto hex = [](unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
  };
  for (std::size_t line = 0; line < text.size(); ++line) {
    const int row = top + static_cast<int>(line);
    for (std::size_t i = 0; i < text[line].size(); ++i) {
      const int col = left + static_cast<int>(i);
      const host::Cell& cell = CellOf(col, row);
      // Where char is signed, "\xC9" is -55; the cast brings it back to 201 for the comparison.
      if (cell.ch != static_cast<std::uint8_t>(text[line][i])) {
        mismatches << "  (" << col << "," << row << ") character " << hex(cell.ch) << "h, expected "
                   << hex(static_cast<std::uint8_t>(text[line][i])) << "h\n";
      }
    }
  }
  for (std::size_t line = 0; line < attrs.size(); ++line) {
    const int row = top + static_cast<int>(line);
    for (std::size_t i = 0; i < attrs[line].size(); ++i) {
      const char letter = attrs[line][i];
      if (letter == '.') continue;
      const int col = left + static_cast<int>(i);
      const auto entry = legend_.find(letter);
      // A letter missing from the legend counts as a mismatch, so a slip in the picture cannot
      // pass as a match.
      if (entry == legend_.end()) {
        mismatches << "  (" << col << "," << row << ") letter '" << letter << "' not in legend\n";
      } else if (CellOf(col, row).attr != entry->second) {
        mismatches << "  (" << col << "," << row << ") attribute " << hex(CellOf(col, row).attr)
                   << "h, expected " << hex(entry->second) << "h ('" << letter << "')\n";
      }
    }
  }
  const std::string found = mismatches.str();
  if (found.empty()) return;
  std::ostringstream region;
  // The printed region takes the longest string and the taller picture: text 10 wide with
  // attributes 12 wide prints 12 columns.
  std::size_t width = 0;
  for (const auto& line : text) width = std::max(width, line.size());
  for (const auto& line : attrs) width = std::max(width, line.size());
  const std::size_t height = std::max(text.size(), attrs.size());
  for (std::size_t line = 0; line < height; ++line) {
    const int row = top + static_cast<int>(line);
    region << "  |";
    for (std::size_t i = 0; i < width; ++i) region << CellOf(left + static_cast<int>(i), row).ch;
    region << "|  ";
    for (std::size_t i = 0; i < width; ++i) {
      region << hex(CellOf(left + static_cast<int>(i), row).attr) << ' ';
    }
    region << '\n';
  }
  ADD_FAILURE() << "Region at (" << left << "," << top << ") differs:\n"
                << found << "The region as it is (characters, then attributes in hex):\n"
                << region.str();
}
