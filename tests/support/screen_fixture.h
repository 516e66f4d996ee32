// ScreenTest: a fixture that runs screen code on the in-memory terminal and virtual clock,
// starting and ending each test with every layer's state reset: a blank text memory, empty
// key queue and save stacks, no open window or menu, sound off, the colour scheme, the
// built-in configuration and no dump file named.
//
// Pictures. ExpectRegion compares a region cell by cell with two pictures written in the test,
// one string per row from (left, top) on:
//   - text rows hold the expected characters as code-page-437 bytes ("\xC9" for a corner);
//   - attribute rows hold one letter per cell, mapped to an attribute by the legend that the
//     test sets with Legend({{'w', 0x4F}, {'s', 0x07}}); '.' accepts any attribute. An empty
//     attribute picture compares only the text.
// A mismatch names the cell and prints the region as it is.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "host/key_queue.h"
#include "host_doubles/memory_terminal.h"
#include "host_doubles/virtual_clock.h"

// A typed character by its code, as a key list spells one beyond ASCII: a typed Å is Typed(0x8F),
// which the key code table's 143 for Shift-Tab never is.
inline host::Keystroke Typed(std::uint8_t ch) { return host::Keystroke::Character(ch); }

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Keys typed now, and keys typed afterMs after the current virtual time (one burst).
  void Type(std::initializer_list<host::Keystroke> keys);
  void TypeAt(std::uint64_t afterMs, std::initializer_list<host::Keystroke> keys);

  // The 80 characters of a row (1-25) as code-page-437 bytes.
  std::string RowText(int row) const;
  // The attribute of the cell at (col, row), 1-based.
  std::uint8_t AttrAt(int col, int row) const;

  void Legend(std::map<char, std::uint8_t> legend) { legend_ = std::move(legend); }
  void ExpectRegion(int left, int top, const std::vector<std::string>& text,
                    const std::vector<std::string>& attrs = {}) const;

  host::VirtualClock clock;
  host::MemoryTerminal terminal{clock};

 private:
  std::map<char, std::uint8_t> legend_;
};
