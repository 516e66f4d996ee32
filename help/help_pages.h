// The built-in help pages: twenty pages of lines at fixed screen places, each naming the page
// that PgDn leads to. The help viewer draws them; nothing here touches the screen.
#pragma once

#include <cstdint>
#include <span>

// The help pages by name; the value is the page's number, 1 to 20. F1 at a place of the
// program shows the page named for it, and each page names the page that PgDn leads to, so a
// page keeps its text and its chain whatever number it is given. Pages 4-6, 8-10 and 12-14
// share their text in threes and differ in their chains, which end on the page about the
// dialog they were opened from.
enum class HelpContext : std::uint8_t {
  None = 0,  // no page: where a chain ends
  Welcome = 1,
  Warning = 2,
  MenuKeys = 3,
  UploadDumpFilePath = 4,
  DownloadDumpFilePath = 5,
  SetupDumpFilePath = 6,
  SerialParameters = 7,
  UploadInputLineKeys = 8,
  DownloadInputLineKeys = 9,
  SetupInputLineKeys = 10,
  RadioButtonKeys = 11,
  UploadDialogKeys = 12,
  DownloadDialogKeys = 13,
  SetupDialogKeys = 14,
  UploadDialog = 15,
  DownloadDialog = 16,
  SetupDialog = 17,
  PickListKeys = 18,
  StartUpload = 19,
  StartDownload = 20,
};

constexpr int kHelpPageCount = 20;

enum class HelpStyle : std::uint8_t {
  Heading,   // in HelpHeading
  Text,      // in HelpText
  Emphasis,  // in HelpHighlight
  Marked,    // HelpText, with the parts between two "~" in HelpHighlight
};

// One line of a page, written at (column, row) of the screen.
struct HelpLine {
  int row;
  int column;
  HelpStyle style;
  const char* text;
};

struct HelpPage {
  std::span<const HelpLine> lines;
  HelpContext next;  // None: the chain ends here
};

// The named page; None, or a value that names no page, gives Welcome.
const HelpPage& HelpPageFor(HelpContext page);
