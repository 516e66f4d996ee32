#include "dialogs/download_dialog.h"

#include <string>
#include <vector>

#include "config/config_record.h"
#include "controls/input_line.h"
#include "dialogs/allowed_chars.h"
#include "dialogs/dialog_sections.h"
#include "dialogs/dump_file_list.h"
#include "host/files.h"
#include "link/dump_file.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "system/country_info.h"
#include "system/disk_space.h"
#include "terminal/utf8.h"
#include "transfer/download_screen.h"

using namespace host::key_codes;

namespace {

constexpr const char* kPathHint = "The pathname to where the dump files are located";
constexpr const char* kListHint = "Select the required dump file for downloading";

// The window's interior on the screen; every place below counts from its corner.
constexpr Rect kInterior = {10, 2, 71, 21};

constexpr int kInfoRow = 6;
constexpr int kDateColumn = 5;
constexpr int kModelColumn = 28;
constexpr int kSerialColumn = 49;
constexpr int kNotesColumn = 12;
constexpr int kNotesRow = 9;  // and the row below
constexpr int kCountColumn = 30;
constexpr int kCountRow = 12;
constexpr std::uint8_t kCountWidth = 24;

// The dialog's own state: its window, the path field, the list, the file under the bar as
// GetCurrent last gave it, the whole name of the file whose information shows (empty when the
// list holds none) and its header as read.
struct DownloadSelection {
  WindowInterior window;
  InputLine& pathField;
  DumpFileList& list;
  host::SearchRecord current;
  std::string named;
  DumpHeader header{};
};

// The path field's directory and a file name in it. A trailing "/" in the field does not
// count, so that "dumps/" names the same files as "dumps". The whole name is kept, however
// long: a name cut short would open another file or none.
std::string NameInField(const InputLine& pathField, const std::string& fileName) {
  return StripTrailingBackslashes(pathField.GetText()) + "/" + fileName;
}

std::string DumpMask(const std::string& directory) { return directory + "/*.DMP"; }

PickListLayout ListLayout(const WindowInterior& window) {
  return {.column = window.Column(12),
          .row = window.Row(14),
          .lines = 4,
          .barWidth = 41,
          .normalAttr = Scheme.PickListText,
          .barAttr = Scheme.PickListBar};
}

void ClearDumpInfo(const WindowInterior& window) {
  for (int column : {kDateColumn, kModelColumn, kSerialColumn}) {
    WriteAt(Spaces(10), window.Column(column), window.Row(kInfoRow), Scheme.FieldText);
  }
  for (int row : {kNotesRow, kNotesRow + 1}) {
    WriteAt(Spaces(40), window.Column(kNotesColumn), window.Row(row), Scheme.FieldText);
  }
  for (int row = 13; row <= 18; ++row) {
    WriteAt(Spaces(45), window.Column(9), window.Row(row), Scheme.PickListText);
  }
}

void WriteNoFilesNotice(const WindowInterior& window) {
  WriteAt("No dump files found on", window.Column(20), window.Row(15), Scheme.PickListText);
  WriteAt("the specified dump file path", window.Column(17), window.Row(16), Scheme.PickListText);
}

// Reads the header of the named file into the selection's header. False (the information stays
// as it is) when the file cannot be opened or its header read in full; a damaged header is
// cleared to zeros and reported, and the information is then shown empty.
bool ReadDumpHeader(DownloadSelection& selection) {
  const std::string& name = selection.named;
  host::File file = host::File::OpenRead(name);
  if (!file.IsOpen()) {
    MessageBox("Error opening file " + ShortenText(terminal::NameForScreen(name), 38));
    return false;
  }
  const std::optional<DumpHeader> header = ReadDumpHeaderBytes(file);
  if (!header) {
    MessageBox("Error reading dump file information header");
    static_cast<void>(file.Close());  // the read's error is the one to tell
    return false;
  }
  if (!file.Close()) return false;
  selection.header = *header;
  switch (CheckDumpHeader(*header)) {
    case DumpHeaderCheck::Corrupted:
      selection.header = DumpHeader{};
      MessageBox(ShortenText(terminal::NameForScreen(name), 50) + " is corrupted");
      break;
    case DumpHeaderCheck::IncorrectVersion:
      selection.header = DumpHeader{};
      MessageBox(ShortenText(terminal::NameForScreen(name), 42) + " is incorrect version");
      break;
    case DumpHeaderCheck::Valid:
      break;
  }
  return true;
}

template <std::size_t Capacity>
void ClampLength(FixedString<Capacity>& field) {
  if (field.length > Capacity) field.length = static_cast<std::uint8_t>(Capacity);
}

void ShowDumpInfo(DownloadSelection& selection) {
  if (!ReadDumpHeader(selection)) return;
  const WindowInterior& window = selection.window;
  const DumpFileList& list = selection.list;
  const std::string count =
      std::to_string(list.CurrentIndex()) + " of " + std::to_string(list.Count()) + " entry(s)";
  WriteAt(PadRight(count.substr(0, kCountWidth), kCountWidth), window.Column(kCountColumn),
          window.Row(kCountRow), Scheme.DialogLabel);
  DumpHeader& header = selection.header;
  ClampLength(header.UploadDate);
  ClampLength(header.EcrModel);
  ClampLength(header.SerialNumber);
  ClampLength(header.NotesLine1);
  ClampLength(header.NotesLine2);
  const int infoRow = window.Row(kInfoRow);
  WriteAt(PadRight(header.UploadDate.Get(), 10), window.Column(kDateColumn), infoRow,
          Scheme.FieldText);
  WriteAt(PadRight(header.EcrModel.Get(), 10), window.Column(kModelColumn), infoRow,
          Scheme.FieldText);
  WriteAt(PadRight(header.SerialNumber.Get(), 10), window.Column(kSerialColumn), infoRow,
          Scheme.FieldText);
  WriteAt(PadRight(header.NotesLine1.Get(), 40), window.Column(kNotesColumn), window.Row(kNotesRow),
          Scheme.FieldText);
  WriteAt(PadRight(header.NotesLine2.Get(), 40), window.Column(kNotesColumn),
          window.Row(kNotesRow + 1), Scheme.FieldText);
}

// Takes the file under the bar; when it is not the named one, names it and shows its
// information.
void FollowBar(DownloadSelection& selection) {
  selection.current = selection.list.GetCurrent();
  const std::string name = NameInField(selection.pathField, selection.current.name);
  if (selection.named == name) return;
  selection.named = name;
  ShowDumpInfo(selection);
}

// Reads the path field's directory into the list. False when it holds no dump file.
bool ReadDirectory(DownloadSelection& selection) {
  const WindowInterior& window = selection.window;
  WriteAt(Spaces(kCountWidth), window.Column(kCountColumn), window.Row(kCountRow),
          Scheme.DialogLabel);
  std::string& dumpFileName = selection.named;
  dumpFileName = StripTrailingBackslashes(selection.pathField.GetText());
  selection.list.SetMask(DumpMask(dumpFileName));
  selection.list.Clear();
  selection.list.Load();
  ClearDumpInfo(window);
  if (selection.list.Count() == 0) {
    WriteNoFilesNotice(window);
    dumpFileName.clear();
    return false;
  }
  selection.list.Draw();
  selection.current = selection.list.GetCurrent();
  dumpFileName += "/" + selection.current.name;
  ShowDumpInfo(selection);
  return true;
}

bool EndsSection(host::KeyCode key) {
  switch (key) {
    case kKeyTab:
    case kKeyEnter:
    case kKeyShiftTab:
    case kKeyCtrlHome:
    case kKeyCtrlEnd:
    case kKeyEsc:
    case kKeyF10:
    case kKeyF1:  // the section loop shows the help and comes back here
      return true;
    default:
      return false;
  }
}

// The list section: reads the directory again when the path field names another one (and
// gives Tab at once, back to the path field, when it holds no dump file), then moves the bar
// until a key ends the section. The information follows the bar, except while Up keys are
// waiting (Up held down): it is read once they have been taken. Any other key but Esc catches
// up first, so that the file F10 sends is always the one under the bar.
host::KeyCode FileListStep(DownloadSelection& selection) {
  if (selection.named != NameInField(selection.pathField, selection.current.name) &&
      !ReadDirectory(selection)) {
    return kKeyTab;
  }
  host::KeyCode key = 0;
  do {
    selection.list.Run(key);
    if (key == kKeyEsc) break;
    if (key == kKeyUp && KeyWaiting()) continue;
    FollowBar(selection);
  } while (!EndsSection(key));
  return key;
}

}  // namespace

void DownloadDialog() { DownloadDialogWith(DownloadScreen); }

void DownloadDialogWith(const std::function<void(const DownloadJob&)>& download) {
  const WindowInterior window = OpenWindow(
      kInterior,
      {.fillAttr = Scheme.DialogWindow, .frameSet = 1, .frameAttr = Scheme.DialogWindow});
  WriteAt(" Download ", window.Column(18), window.Row(0), Scheme.DialogTitle);
  ConfigRecord& config = Configuration();
  if (config.dumpPath.Get().empty()) config.dumpPath.Set(CurrentDumpPath());
  config.dumpPath.Set(StripTrailingBackslashes(config.dumpPath.Get()));
  const std::string dumpPath = config.dumpPath.Get();
  {
    // Paths keep their case: the file system tells case apart.
    InputLine pathField(dumpPath, {.column = window.Column(5),
                                   .row = window.Row(3),
                                   .maxLength = 79,
                                   .width = 54,
                                   .allowedChars = PathChars(),
                                   .textAttr = Scheme.FieldText,
                                   .arrowAttr = Scheme.FieldArrow});
    DumpFileList list(DumpMask(dumpPath), true, ListLayout(window));
    DownloadSelection selection{.window = window,
                                .pathField = pathField,
                                .list = list,
                                .current = {},
                                .named = {},
                                .header = {}};

    const auto label = [&window](const char* text, int column, int row) {
      WriteAt(text, window.Column(column), window.Row(row), Scheme.DialogLabel);
    };
    label("Dump file path", 5, 2);
    pathField.Draw();
    label("Date of upload", 5, 5);
    label("ECR model", 28, 5);
    label("Serial number", 46, 5);
    label("Notes", 12, 8);
    label("Dump file select", 9, 12);
    ClearDumpInfo(window);
    WriteHot("           ~F10~ OK                        ~Esc~ Cancel           ", window.Column(1),
             window.Row(20), {.normal = Scheme.DialogKeysText, .hot = Scheme.DialogKeysHotKey});

    list.Load();
    std::size_t section = 0;
    if (list.Count() > 0) {
      list.Draw();
      selection.current = list.GetCurrent();
      selection.named = dumpPath + "/" + selection.current.name;
      ShowDumpInfo(selection);
      section = 1;
    } else {
      WriteNoFilesNotice(window);
    }

    const std::vector<DialogSection> sections{
        InputLineSection(pathField, kPathHint, HelpContext::DownloadDumpFilePath),
        {.Run = [&selection] { return FileListStep(selection); },
         .hint = kListHint,
         .help = HelpContext::PickListKeys,
         .AfterRun = {}},
    };
    RunDialogSections(sections, section, EnterKey::MovesOn, [&selection, &download] {
      if (selection.list.Count() > 0) download({.path = selection.named});
      return DialogAction::Continue;
    });
  }
  CloseWindow();
}
