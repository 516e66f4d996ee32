#include "dialogs/upload_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/config_record.h"
#include "dialogs/allowed_chars.h"
#include "dialogs/check_dump_filename.h"
#include "dialogs/dialog_sections.h"
#include "host/files.h"
#include "link/dump_file.h"
#include "link/incomplete_dump_file.h"
#include "screen/colour_scheme.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "system/country_info.h"
#include "system/disk_space.h"
#include "system/dos_services.h"
#include "terminal/utf8.h"
#include "transfer/upload_screen.h"

using namespace host::key_codes;

namespace {

constexpr std::uint8_t kPathLength = 79;
constexpr std::uint8_t kFilenameLength = 8;
// An array and not a pointer, so that sizeof counts its characters: 5 with the closing zero. The
// check below thus compares 79 + 1 + 8 + 5 - 1 = 92 with the capacity.
constexpr char kDumpExtension[] = ".DMP";
// The longest name the fields can build fits a job's path, so it is never cut.
static_assert(kPathLength + 1 + kFilenameLength + sizeof kDumpExtension - 1 <=
              kDumpFileNameCapacity);

// The window's interior on the screen; every place below counts from its corner.
constexpr Rect kInterior = {4, 2, 51, 19};

constexpr int kSpaceLineColumn = 5;
constexpr int kSpaceLineRow = 5;
constexpr std::size_t kSpaceLineWidth = 40;

constexpr HelpContext kLabelHelp = HelpContext::UploadInputLineKeys;

// The field's place in the window and its rules; every field takes FieldText with FieldArrow.
struct FieldLayout {
  // The callers fill this struct by position, as in {8, 4, kPathLength, 40, ...}, so swapping two
  // of the int members would still compile but would misplace the fields.
  int column;
  int row;
  int maxLength;
  int width;
  // Only a reference, so a FieldLayout is built inside the MakeField call that uses it and is not
  // kept.
  const CharSet& allowed;
  bool upperCase;
};

InputLine MakeField(const WindowInterior& window, const std::string& text,
                    const FieldLayout& layout) {
  return InputLine(text, {.column = window.Column(layout.column),
                          .row = window.Row(layout.row),
                          .maxLength = layout.maxLength,
                          .width = layout.width,
                          .allowedChars = layout.allowed,
                          .autoExit = true,
                          .upperCase = layout.upperCase,
                          .textAttr = Scheme.FieldText,
                          .arrowAttr = Scheme.FieldArrow});
}

void WriteLabels(const WindowInterior& window) {
  struct Label {
    const char* text;
    int column;
    int row;
    std::uint8_t attr;
  };
  const Label labels[] = {
      {"Dump file path", 5, 2, Scheme.DialogLabel}, {"Date of upload", 5, 7, Scheme.DialogLabel},
      {"Dump filename", 32, 7, Scheme.DialogLabel}, {kDumpExtension, 41, 8, Scheme.FieldText},
      {"ECR model", 5, 10, Scheme.DialogLabel},     {"Serial number", 32, 10, Scheme.DialogLabel},
      {"Notes", 5, 13, Scheme.DialogLabel},
  };
  for (const Label& label : labels) {
    WriteAt(label.text, window.Column(label.column), window.Row(label.row), label.attr);
  }
  WriteHot("       ~F10~ OK                  ~Esc~ Cancel       ", window.Column(1), window.Row(18),
           {.normal = Scheme.DialogKeysText, .hot = Scheme.DialogKeysHotKey});
}

}  // namespace

std::string SpaceLeftText(const std::string& mountPoint, std::uint64_t freeBytes) {
  const std::string kilobytes = std::to_string(freeBytes / 1024);
  const std::string head = "Space left on ";
  const std::string tail = " " + kilobytes + " Kilobytes";
  const std::size_t room = kSpaceLineWidth - std::min(kSpaceLineWidth, head.size() + tail.size());
  const std::string line = head +
                           ShortenText(terminal::NameForScreen(mountPoint),
                                       static_cast<std::uint16_t>(std::max<std::size_t>(room, 5))) +
                           tail;
  return line.substr(0, kSpaceLineWidth);
}

void ShowSpaceLeft(const WindowInterior& window, const InputLine& pathField) {
  const std::string path = pathField.GetText();
  // No drive letters here: the file system that holds the path stands for the drive.
  std::string line;
  if (const std::optional<DiskSpace> space = DiskSpaceOf(path)) {
    line = SpaceLeftText(space->mountPoint, space->freeBytes);
  } else {
    MessageBox("Error reading space available on " +
               (path.empty() ? std::string("the current directory") : ShortenText(path, 33)));
  }
  WriteAt(PadRight(line, kSpaceLineWidth), window.Column(kSpaceLineColumn),
          window.Row(kSpaceLineRow), Scheme.DialogLabel);
}

bool CreateDumpFile(const UploadJob& job) {
  const std::string& name = job.path;
  if (FileExists(name) &&
      !AskYesNo(ShortenText(terminal::NameForScreen(name), 34) + " exists already, overwrite")) {
    return false;
  }
  // The upload comes into a temporary beside the file, which replaces the file only once it is
  // complete: Yes above does not yet cost the old copy.
  host::File file = CreateDumpFileTemporary(name);
  if (!file.IsOpen()) {
    MessageBox("Error creating file " + ShortenText(terminal::NameForScreen(name), 40));
    return false;
  }
  if (!WriteDumpHeader(file, job.header) || !file.Close()) {
    MessageBox("Error writing information header");
    // The write's error is the one to tell.
    static_cast<void>(file.Close());
    static_cast<void>(host::EraseFile(DumpFileTemporaryName(name)));
    return false;
  }
  return true;
}

void UploadDialog() { UploadDialogWith(UploadScreen); }

void UploadDialogWith(const std::function<void(const UploadJob&)>& upload) {
  ConfigRecord& config = Configuration();

  const WindowInterior window = OpenWindow(
      kInterior, {.fillAttr = Scheme.DialogLabel, .frameSet = 1, .frameAttr = Scheme.DialogWindow});
  WriteAt(" Upload ", window.Column(3), window.Row(0), Scheme.DialogTitle);
  if (config.dumpPath.Get().empty()) config.dumpPath.Set(CurrentDumpPath());
  {
    // Paths keep their case: the file system tells upper and lower case apart.
    InputLine path =
        MakeField(window, config.dumpPath.Get(), {5, 3, kPathLength, 40, PathChars(), false});
    InputLine date = MakeField(window, TodayText(), {5, 8, 10, 10, DateChars(), false});
    InputLine filename =
        MakeField(window, config.defaultDumpFilename.Get(),
                  {33, 8, kFilenameLength, kFilenameLength, FileNameChars(), true});
    InputLine model =
        MakeField(window, config.defaultEcrModel.Get(), {5, 11, 10, 10, PrintableChars(), true});
    InputLine serial =
        MakeField(window, config.defaultSerialNumber.Get(), {35, 11, 10, 10, SerialChars(), true});
    InputLine notes1 = MakeField(window, "", {5, 14, 40, 40, PrintableChars(), false});
    InputLine notes2 = MakeField(window, "", {5, 15, 40, 40, PrintableChars(), false});
    for (InputLine* field : {&path, &date, &filename, &model, &serial, &notes1, &notes2}) {
      field->Draw();
    }
    WriteLabels(window);
    ShowSpaceLeft(window, path);

    const std::vector<DialogSection> sections = {
        InputLineSection(path, "The pathname to where the dump files are located",
                         HelpContext::UploadDumpFilePath,
                         [&](host::KeyCode key) {
                           if (key != kKeyEsc) ShowSpaceLeft(window, path);
                         }),
        InputLineSection(date, "Today's date", kLabelHelp),
        InputLineSection(filename, "The filename for the cash register data", kLabelHelp,
                         [&](host::KeyCode) {
                           filename.SetText(CheckDumpFilename(filename.GetText()));
                           filename.Draw();
                         }),
        InputLineSection(model, "The model of the cash register", kLabelHelp),
        InputLineSection(serial, "The serial number of the cash register", kLabelHelp),
        InputLineSection(notes1, "Miscellaneous notes", kLabelHelp),
        InputLineSection(notes2, "Miscellaneous notes", kLabelHelp),
    };
    RunDialogSections(sections, 0, EnterKey::MovesOn, [&] {
      // The filename may come unedited from the configuration: F10 in another section must
      // not build a name that leaving the field would have refused.
      filename.SetText(CheckDumpFilename(filename.GetText()));
      filename.Draw();
      const UploadJob job{
          .path =
              StripTrailingBackslashes(path.GetText()) + "/" + filename.GetText() + kDumpExtension,
          .header = MakeDumpHeader({.ecrModel = model.GetText(),
                                    .serialNumber = serial.GetText(),
                                    .uploadDate = date.GetText(),
                                    .notesLine1 = notes1.GetText(),
                                    .notesLine2 = notes2.GetText()}),
      };
      if (CreateDumpFile(job)) upload(job);
      return DialogAction::Continue;
    });
  }
  CloseWindow();
}
