#include "dialogs/setup_dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/line_settings.h"
#include "controls/input_line.h"
#include "controls/radio_cluster.h"
#include "dialogs/allowed_chars.h"
#include "dialogs/check_dump_filename.h"
#include "dialogs/dialog_sections.h"
#include "host/command_line.h"
#include "host/termios_serial.h"
#include "screen/colour_scheme.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "system/disk_space.h"
#include "text/text.h"

namespace {

constexpr HelpContext kDefaultsHelp = HelpContext::SetupInputLineKeys;

// The window's interior on the screen; every place below but the status line's counts from
// its corner.
constexpr Rect kInterior = {10, 2, 71, 20};

struct Label {
  const char* text;
  int column;
  int row;
};

constexpr std::array<Label, 9> kLabels = {{
    {"Dump file path ", 5, 2},
    {"Dump filename", 5, 6},
    {"ECR model", 5, 10},
    {"Serial number", 5, 14},
    {"Serial port", 25, 5},
    {"Baud rate", 25, 11},
    {"Parity", 46, 5},
    {"Word length", 46, 10},
    {"Stop bits", 46, 14},
}};

// Where each setting's cluster stands in the window; its buttons are the setting's choices.
constexpr ClusterPlace kPortPlace = {
    .markColumn = 25, .firstRow = 6, .labelColumn = 30, .labelWidth = 4};
constexpr ClusterPlace kBaudRatePlace = {
    .markColumn = 25, .firstRow = 12, .labelColumn = 30, .labelWidth = 4};
constexpr ClusterPlace kParityPlace = {
    .markColumn = 46, .firstRow = 6, .labelColumn = 51, .labelWidth = 4};
constexpr ClusterPlace kDataBitsPlace = {
    .markColumn = 46, .firstRow = 11, .labelColumn = 51, .labelWidth = 6};
constexpr ClusterPlace kStopBitsPlace = {
    .markColumn = 46, .firstRow = 15, .labelColumn = 51, .labelWidth = 6};

constexpr DescriptionLine DescriptionLineOf(std::uint8_t attr) {
  return {.column = 10, .row = 25, .width = 71, .attr = attr};
}

// The port's fixed text followed by its device, " (/dev/ttyUSB0)", shortened so that the whole,
// with the period the cluster adds, leaves the line's last cell blank. The device --port named
// stands for whichever port is chosen, which the text then says.
std::string PortDescription(const LineChoice<std::uint8_t>& choice) {
  const bool named = !host::CommandLinePort().empty();
  const std::string text = named ? std::string(" The serial port will be ").append(choice.label)
                                 : std::string(choice.description);
  const std::string after = named ? " from --port)" : ")";
  const std::size_t room = DescriptionLineOf(0).width - text.size() - after.size() - 4;
  return text + " (" +
         ShortenText(host::SerialDevicePath(choice.value), static_cast<std::uint16_t>(room)) +
         after;
}

std::unique_ptr<RadioCluster> EmptyCluster(const WindowInterior& window, const ClusterPlace& place,
                                           std::uint8_t selected) {
  const ClusterPlace onScreen = {.markColumn = window.Column(place.markColumn),
                                 .firstRow = window.Row(place.firstRow),
                                 .labelColumn = window.Column(place.labelColumn),
                                 .labelWidth = place.labelWidth};
  return std::make_unique<RadioCluster>(selected, onScreen,
                                        ClusterColours{.bracket = Scheme.RadioButton,
                                                       .mark = Scheme.RadioMark,
                                                       .normal = Scheme.RadioItem,
                                                       .hot = Scheme.RadioItemHotKey,
                                                       .focus = Scheme.RadioItemFocused,
                                                       .focusHot = Scheme.RadioItemFocusedHotKey},
                                        DescriptionLineOf(Scheme.HintText));
}

// A button for each choice, in the table's order, so that a button's number is the index
// the configuration stores.
template <typename Value, std::size_t N>
std::unique_ptr<RadioCluster> MakeCluster(const WindowInterior& window, const ClusterPlace& place,
                                          const std::array<LineChoice<Value>, N>& choices,
                                          std::uint8_t selected) {
  auto cluster = EmptyCluster(window, place, selected);
  for (const LineChoice<Value>& choice : choices) {
    cluster->AddButton(std::string(choice.label), choice.hotPosition,
                       std::string(choice.description));
  }
  cluster->Draw();
  return cluster;
}

// The ports' descriptions also name the device each port stands for here.
std::unique_ptr<RadioCluster> MakePortCluster(const WindowInterior& window, std::uint8_t selected) {
  auto cluster = EmptyCluster(window, kPortPlace, selected);
  for (const LineChoice<std::uint8_t>& choice : kPortChoices) {
    cluster->AddButton(std::string(choice.label), choice.hotPosition, PortDescription(choice));
  }
  cluster->Draw();
  return cluster;
}

// The working copy: the configuration with its line values in range (a damaged file that
// passed its check byte shows, and is stored as, the defaults' values), and the current
// directory for an empty dump path.
ConfigRecord WorkingCopy() {
  ConfigRecord copy = LineValuesInRange(Configuration());
  // Only the copy gets the current directory. The live record keeps its empty path unless F10
  // stores the dialog's values.
  if (copy.dumpPath.Get().empty()) copy.dumpPath.Set(CurrentDumpPath());
  return copy;
}

// Owns the nine controls. The pointers are null until MakeControls has filled them, and the
// sections built in RunSections refer to the objects behind them, so this struct must outlive the
// section loop.
struct SetupControls {
  std::unique_ptr<InputLine> path, filename, model, serialNumber;
  std::unique_ptr<RadioCluster> port, baudRate, parity, wordLength, stopBits;
};

// Every field stands at column 5 of the window, on the options' row of the window, and takes
// FieldText with FieldArrow.
std::unique_ptr<InputLine> MakeField(const WindowInterior& window, const std::string& text,
                                     InputLineOptions options) {
  options.column = window.Column(5);
  options.row = window.Row(options.row);
  options.textAttr = Scheme.FieldText;
  options.arrowAttr = Scheme.FieldArrow;
  auto field = std::make_unique<InputLine>(text, options);
  field->Draw();
  return field;
}

// The field, lines and labels in the order the screen is built; the path field keeps its
// case, since this host's file names tell case apart.
SetupControls MakeControls(const WindowInterior& window, const ConfigRecord& copy) {
  SetupControls controls;
  controls.path = MakeField(window, copy.dumpPath.Get(),
                            {.row = 3, .maxLength = 79, .width = 54, .allowedChars = PathChars()});
  controls.filename = MakeField(
      window, copy.defaultDumpFilename.Get(),
      {.row = 7, .maxLength = 8, .width = 8, .allowedChars = FileNameChars(), .upperCase = true});
  controls.model = MakeField(window, copy.defaultEcrModel.Get(),
                             {.row = 11,
                              .maxLength = 10,
                              .width = 10,
                              .allowedChars = PrintableChars(),
                              .upperCase = true});
  controls.serialNumber = MakeField(window, copy.defaultSerialNumber.Get(),
                                    {.row = 15,
                                     .maxLength = 10,
                                     .width = 10,
                                     .allowedChars = SerialChars(),
                                     .autoExit = true,
                                     .upperCase = true});
  controls.port = MakePortCluster(window, copy.serialPort);
  controls.baudRate = MakeCluster(window, kBaudRatePlace, kBaudRateChoices, copy.baudRateIndex);
  controls.parity = MakeCluster(window, kParityPlace, kParityChoices, copy.parityIndex);
  controls.wordLength = MakeCluster(window, kDataBitsPlace, kDataBitsChoices, copy.wordLengthIndex);
  controls.stopBits = MakeCluster(window, kStopBitsPlace, kStopBitsChoices, copy.stopBits);
  for (const Label& label : kLabels) {
    WriteAt(label.text, window.Column(label.column), window.Row(label.row), Scheme.DialogLabel);
  }
  WriteAt(".DMP", window.Column(13), window.Row(7), Scheme.FieldText);
  return controls;
}

// The record as the dialog shows it: all zeros but for the signature, the version and the
// dialog's values.
ConfigRecord RecordFrom(const SetupControls& controls) {
  const ConfigRecord defaults = DefaultConfigRecord();
  ConfigRecord record{};
  record.signature = defaults.signature;
  record.version = defaults.version;
  // The path is stored without a trailing slash, so "dumps/" is kept as "dumps" and a file name
  // can be joined on with a single "/".
  record.dumpPath.Set(StripTrailingBackslashes(controls.path->GetText()));
  record.defaultDumpFilename.Set(controls.filename->GetText());
  record.defaultEcrModel.Set(controls.model->GetText());
  record.defaultSerialNumber.Set(controls.serialNumber->GetText());
  // Each selection goes back into the member that MakeCluster took it from, so the numbering of
  // the buttons and of the stored values is one and the same. The casts narrow to the record's
  // one-byte members, which is ample for clusters of at most five buttons.
  record.serialPort = static_cast<std::uint8_t>(controls.port->Selected());
  record.baudRateIndex = static_cast<std::uint8_t>(controls.baudRate->Selected());
  record.parityIndex = static_cast<std::uint8_t>(controls.parity->Selected());
  record.wordLengthIndex = static_cast<std::uint8_t>(controls.wordLength->Selected());
  record.stopBits = static_cast<std::uint8_t>(controls.stopBits->Selected());
  return record;
}

DialogSection ClusterSection(RadioCluster& cluster) {
  return {.Run =
              [&cluster] {
                host::KeyCode key = 0;
                cluster.Run(key);
                return key;
              },
          .hint = {},
          .help = HelpContext::SerialParameters,
          .AfterRun = {}};
}

void RunSections(SetupControls& controls) {
  std::vector<DialogSection> sections = {
      InputLineSection(*controls.path, "The pathname to where the dump files are located",
                       HelpContext::SetupDumpFilePath),
      InputLineSection(*controls.filename, "The default filename for the cash register data",
                       kDefaultsHelp),
      InputLineSection(*controls.model, "The default model name of the cash register",
                       kDefaultsHelp),
      InputLineSection(*controls.serialNumber, "The default serial number of the cash register",
                       kDefaultsHelp),
      ClusterSection(*controls.port),
      ClusterSection(*controls.baudRate),
      ClusterSection(*controls.parity),
      ClusterSection(*controls.wordLength),
      ClusterSection(*controls.stopBits),
  };
  InputLine& filename = *controls.filename;
  sections[1].AfterRun = [&filename](host::KeyCode) {
    filename.SetText(CheckDumpFilename(filename.GetText()));
    filename.Draw();
  };
  RunDialogSections(sections, 0, EnterKey::RunsAgain, [&controls] {
    // The new values are in force from here on, whether or not they reach the file.
    Configuration() = RecordFrom(controls);
    if (AskYesNo("Save the new setup configuration to disk")) SaveConfiguration(MessageBox);
    return DialogAction::Close;
  });
}

}  // namespace

void SetupDialog() {
  const ConfigRecord copy = WorkingCopy();
  const WindowInterior window = OpenWindow(
      kInterior,
      {.fillAttr = Scheme.DialogWindow, .frameSet = 1, .frameAttr = Scheme.DialogWindow});
  WriteAt(" Setup ", window.Column(41), window.Row(0), Scheme.DialogTitle);
  WriteHot("         ~F10~ Update configuration          ~Esc~ Cancel         ", window.Column(1),
           window.Row(19), {.normal = Scheme.DialogKeysText, .hot = Scheme.DialogKeysHotKey});
  {
    SetupControls controls = MakeControls(window, copy);
    RunSections(controls);
  }
  CloseWindow();
}
