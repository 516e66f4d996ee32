/*
 * Holds the text and the order of the built-in help as constant tables and looks a page up by its
 * name. Each HelpLine array is the text of a page; kPages joins a HelpContext to such an array and
 * to the page after it, so one text can stand in several chains. The viewer calls HelpPageFor,
 * draws the lines and keeps the next page for PgDn. The tables last for the whole run, so the
 * spans and the returned references stay valid.
 */
#include "help/help_pages.h"

#include <array>

// Screen characters of code page 437 used below: 18h-1Bh the arrows up, down, right, left;
// 10h and 11h the triangles right and left; C4h, B3h and D9h the line pieces; FEh the square.

namespace {

using enum HelpStyle;

// Each line is drawn by its own call, so a highlighted part has to open and close its tildes
// within one string. Lines without tildes need only Text.
constexpr HelpLine kWelcome[] = {
    {6, 25, Heading, "Welcome to the Kavella system."},
    {8, 12, Marked, "This system has been developed to work with the ~Sharp~"},
    {9, 12, Marked, "type I electronic cash registers: the ~ER-3100~, the"},
    {10, 12, Marked, "~ER-3110~ and the ~ER-2910~."},
    {12, 12, Text, "The program and data held in the cash register are"},
    {13, 12, Text, "uploaded through the port on the left-hand side of the"},
    {14, 12, Text, "register to the computer, where they are stored on disk"},
    {15, 12, Text, "in a dump file."},
    {17, 12, Text, "Should the register ever lose its memory, the copy on"},
    {18, 12, Text, "disk can be downloaded back into the register in a few"},
    {19, 12, Text, "minutes."},
};

// The highlighted letter in each option's description is the letter of the option itself: s for
// /S, b for /B, c for /C.
constexpr HelpLine kWarning[] = {
    {5, 34, Heading, "\xFE Warning \xFE"},
    {7, 12, Marked, "When utilising the ~Kavella~ system, it is very important"},
    {8, 12, Text, "that only the cable and level convertor supplied with the"},
    {9, 12, Text, "system are used to connect the cash register."},
    {11, 12, Text, "The voltages on the serial port of the computer are much"},
    {12, 12, Text, "higher than those of the cash register. The convertor"},
    {13, 12, Text, "lowers them to the register's levels before they reach"},
    {14, 12, Text, "the cash register; any other cable could damage it."},
    {16, 26, Heading, "Program Command Line Options"},
    {18, 18, Marked, "~/S~  enable ~s~ound effects "},
    {19, 18, Marked, "~/B~  force ~b~lack and white display"},
    {20, 18, Marked, "~/C~  enable snow ~c~heck, for old CGA adapters"},
};

// Without the tildes, each key part is padded to 18 characters, so the descriptions start at
// column 30: Home/PgUp is 9 characters and 9 blanks, End/PgDn 8 and 10. A hexadecimal escape takes
// in every hex digit after it, so the next character must not be 0-9 or A-F; here it is a blank, a
// tilde or another escape.
constexpr HelpLine kMenuKeys[] = {
    {6, 12, Marked, "~\x1B \x18 \x19 \x1A~           move the cursor between the menu items"},
    {8, 12, Marked, "~Home~/~PgUp~         move the cursor to the first menu item"},
    {10, 12, Marked, "~End~/~PgDn~          move the cursor to the last menu item"},
    {12, 12, Marked, "~\x11\xC4\xD9~/~Enter~         select the item currently highlighted"},
    {14, 12, Marked, "~Esc~               quit the program"},
    {16, 9, Text, "All the items on the menu have a unique character highlighted."},
    {17, 9, Marked, "Pressing the ~alpha~/~numeric~ key corresponding to this character"},
    {18, 9, Text, "will cause the cursor to move there immediately and select that"},
    {19, 9, Text, "particular item."},
};

// The upload, download and setup chains share this text, so its wording has to fit all three.
constexpr HelpLine kDumpFilePath[] = {
    {6, 12, Marked, "The ~Dump file path~ tells the ~Kavella~ system where the"},
    {7, 12, Text, "dump files are to be found, or where new dump files are"},
    {8, 12, Text, "to be stored. It names the drive and the directories that"},
    {9, 12, Text, "lead to the dump files, for example:"},
    {11, 25, Marked, "~A:\\ECRDATA~"},
    {13, 12, Marked, "which is the subdirectory ~\\ECRDATA~ on drive ~A:~. The"},
    {14, 12, Text, "directory must exist before dump files can be stored in"},
    {15, 12, Text, "it."},
    {17, 12, Text, "Refer to your operating system manual for more on paths."},
};

// The default setting is fixed text and is not read from the setup, so a changed default has to be
// changed here as well.
constexpr HelpLine kSerialParameters[] = {
    {6, 10, Marked, "The ~Serial port~ specifies which ~COM~ port on the computer,"},
    {7, 10, Text, "the level convertor cable is connected to, for communication"},
    {8, 10, Text, "with the cash register."},
    {10, 10, Marked, "The parameters ~Baud rate~, ~parity~, ~word length~ and ~stop bits~"},
    {11, 10, Text, "are used to set up the correct communication protocol. They"},
    {12, 10, Text, "must be set the same on the cash register and on the computer."},
    {14, 10, Marked, "The default setting is ~9600~, ~ODD~, ~7~, ~1~"},
    {16, 10, Marked, "When the ~Kavella~ system was designed, only the ~Baud rate~"},
    {17, 10, Text, "could be changed on the cash register. This is changed in"},
    {18, 10, Text, "service mode and is only necessary if constant communication"},
    {19, 10, Text, "errors are experienced."},
};

// Two tables side by side. Without the tildes, the left half is 11 characters of key and 27 of
// description, so the right-hand keys start at column 9 + 11 + 27 = 47.
constexpr HelpLine kInputLineKeys[] = {
    {6, 9, Marked, "~\x1B~          character left             ~\x1A~       character right"},
    {8, 9, Marked, "~Ctrl \x1B~     word left                  ~Ctrl \x1A~  word right"},
    {10, 9, Marked, "~Home~       start of line              ~End~     end of line"},
    {12, 9, Marked, "~Ins~        toggle insert mode on/off  ~Del~     delete character"},
    {14, 9, Marked, "~BackSpace~  delete character left      ~Ctrl Y~  delete entire line"},
    {16, 9, Marked, "~Ctrl T~     delete to end of line"},
    {19, 10, Text, "The input line will scroll left and right to accept more data "},
    {20, 10, Text, "if this becomes necessary."},
};

// Keys in the left half are padded to 11 characters; the last line keeps to no columns because its
// key part alone has 21.
constexpr HelpLine kRadioButtonKeys[] = {
    {6, 10, Marked, "~Radio buttons~ are used to select options of which only one"},
    {7, 10, Text, "can be active at a time, like the station buttons of an old"},
    {8, 10, Text, "radio set: pressing one of them makes the button that was"},
    {9, 10, Text, "selected before pop up."},
    {12, 10, Marked, "~\x18~          move cursor up          ~\x19~    move cursor down"},
    {14, 10, Marked, "~Home~       move cursor to top      ~End~  move cursor to bottom"},
    {16, 10, Marked, "~\x11\xC4\xD9~/~Enter~  select current option"},
    {19, 9, Marked, "~Highlighted character~     move cursor to that option and select."},
};

// Each of the three chains goes on from here to the page of its own dialog, so this text must not
// speak of one dialog alone.
constexpr HelpLine kDialogKeys[] = {
    {5, 14, Marked, "The ~dialog box~ is used to provide information to the"},
    {6, 14, Marked, "~Kavella~ system and to report current settings to the"},
    {7, 14, Text, "user."},
    {10, 17, Marked, "~Tab~/~\xC4\x10\xB3~              move to the next section"},
    {12, 17, Marked, "~Shift Tab~/~\xB3\x11\xC4~        move to the previous section"},
    {14, 17, Marked, "~Ctrl Home~            move to the first section"},
    {16, 17, Marked, "~Ctrl End~             move to the last section"},
    {19, 14, Marked, "~F10~     Accept changes          ~Esc~     Cancel changes"},
};

// The warning about space is in Emphasis as a whole; tildes would not switch colours there, since
// DrawLine does that for Marked lines only.
constexpr HelpLine kUploadDialog[] = {
    {5, 12, Heading, "Upload from the cash register"},
    {7, 12, Text, "Information entered here for the date, cash register model,"},
    {8, 12, Text, "serial number and notes is stored with the data uploaded"},
    {9, 12, Text, "from the cash register. It identifies the dump file when"},
    {10, 12, Text, "the data is to be downloaded again later on."},
    {11, 12, Text, "The date is taken from the computer's clock, the dump"},
    {12, 12, Text, "filename, model and serial number from the defaults of the"},
    {13, 12, Text, "setup. All of them may be changed here before the upload"},
    {14, 12, Text, "is started with the F10 key."},
    {16, 15, Heading, "Important"},
    {18, 15, Emphasis, "Before starting to upload, ensure that the indicated"},
    {19, 15, Emphasis, "remaining space on the data disk is sufficient."},
};

// Two chains end here, from the dump file path and from the pick list, both by way of
// DownloadDialogKeys.
constexpr HelpLine kDownloadDialog[] = {
    {5, 12, Heading, "Download from the cash register"},
    {7, 12, Emphasis, "Before starting a download, to restore program information"},
    {8, 12, Emphasis, "to the cash register, a master reset should be performed"},
    {9, 12, Emphasis, "on the register. This prepares the memory of the register"},
    {10, 12, Emphasis, "and clears any corruption that may be present."},
    {12, 12, Text, "Pick the required dump file from the displayed list, using"},
    {13, 12, Text, "the header information shown for the file under the pick"},
    {14, 12, Text, "cursor to identify it. If the dump files are kept in"},
    {15, 12, Text, "another directory, change the dump file path first."},
    {17, 12, Text, "The header information is entered when uploading, so it"},
    {18, 12, Marked, "is ~important~ to fill it in carefully at that time, as it"},
    {19, 12, Text, "is all there is to tell the dump files apart later on."},
};

// Only rows 6 and 13 are free between 5 and 20, and 20 is the lowest row used by any page here.
// Longer text cannot simply move to a further page, as the longest setup chains already have four.
constexpr HelpLine kSetupDialog[] = {
    {5, 10, Heading, "Kavella setup"},
    {7, 10, Text, "The Setup dialog box allows you to change the default"},
    {8, 10, Marked, "settings of the ~Kavella~ system. Some of them, such as the"},
    {9, 10, Text, "dump file path and the default dump filename, ECR model and"},
    {10, 10, Text, "serial number, are a matter of personal preference. Others,"},
    {11, 10, Text, "the communication parameters, must be set correctly for the"},
    {12, 10, Marked, "~Kavella~ system to work with the cash register."},
    {14, 10, Text, "The changes accepted with F10 may be saved to the"},
    {15, 10, Text, "configuration file. At the next start the settings are read"},
    {16, 10, Marked, "from this file by the ~Kavella~ system instead of the"},
    {17, 10, Text, "built-in defaults."},
    {18, 10, Text, "Should a message report that the configuration file is"},
    {19, 10, Text, "corrupted, enter the settings again and save them, so that"},
    {20, 10, Text, "a correct configuration file is written."},
};

// Key parts are padded to 14 characters, so the descriptions start at column 31.
constexpr HelpLine kPickListKeys[] = {
    {6, 17, Marked, "~\x18~             move pick cursor up"},
    {8, 17, Marked, "~\x19~             move pick cursor down"},
    {10, 17, Marked, "~Home~/~PgUp~     move pick cursor to top of list"},
    {12, 17, Marked, "~End~/~PgDn~      move pick cursor to bottom of list"},
    {16, 14, Text, "Use the header information of each dump file, which is"},
    {17, 14, Text, "displayed as the pick cursor is moved, to identify the"},
    {18, 14, Text, "correct file for downloading."},
};

// Pages 19 and 20 differ in their heading, the job code and one word.
constexpr HelpLine kStartUpload[] = {
    {5, 12, Heading, "Upload from the cash register"},
    {7, 12, Marked, "Turn the ~mode key~ on the cash register to ~service mode~."},
    {8, 12, Marked, "This is not marked on the cabinet but is ~1~ or ~2~ positions"},
    {9, 12, Marked, "after ~PGM2~. A special ~service key~ is required to select"},
    {10, 12, Marked, "this mode, contact your local ~Sharp~ dealer for details."},
    {12, 12, Text, "To initiate the upload, you must enter the following job"},
    {13, 12, Text, "code on the cash register:"},
    {15, 12, Emphasis, "996 . (X) TL"},
    {15, 26, Marked, "and then press the ~F10~ key on the computer."},
    {18, 12, Marked, "~Note:~ on some register models, the ~@/For~ key is used instead"},
    {19, 12, Marked, "of the ~(X)~ key and ~TL~ is sometimes called ~CA/AT~."},
};

// Row 15 takes two entries because their styles differ: the job code, 12 characters from column
// 12, ends at 23, and the rest begins at 26. Rows 7-10 and 18-19 repeat the upload page word for
// word, so a change there belongs in both tables.
constexpr HelpLine kStartDownload[] = {
    {5, 12, Heading, "Download to the cash register"},
    {7, 12, Marked, "Turn the ~mode key~ on the cash register to ~service mode~."},
    {8, 12, Marked, "This is not marked on the cabinet but is ~1~ or ~2~ positions"},
    {9, 12, Marked, "after ~PGM2~. A special ~service key~ is required to select"},
    {10, 12, Marked, "this mode, contact your local ~Sharp~ dealer for details."},
    {12, 12, Text, "To initiate the download, you must enter the following job"},
    {13, 12, Text, "code on the cash register:"},
    {15, 12, Emphasis, "998 . (X) TL"},
    {15, 26, Marked, "and then press the ~F10~ key on the computer."},
    {18, 12, Marked, "~Note:~ on some register models, the ~@/For~ key is used instead"},
    {19, 12, Marked, "of the ~(X)~ key and ~TL~ is sometimes called ~CA/AT~."},
};

// Each page by its name, with the page that PgDn leads to.
struct PageEntry {
  HelpContext page;
  // The span refers to one of the arrays above and copies no lines, so entries with the same text
  // share one array.
  HelpPage help;
};

using enum HelpContext;

// The longest chains have four pages, such as SerialParameters, RadioButtonKeys, SetupDialogKeys,
// SetupDialog. The viewer remembers three pages and offers no PgDn once that store is full, so a
// fifth page could not be reached from the start of its chain.
constexpr PageEntry kPages[] = {
    {Welcome, {kWelcome, Warning}},
    {Warning, {kWarning, MenuKeys}},
    {MenuKeys, {kMenuKeys, None}},
    {UploadDumpFilePath, {kDumpFilePath, UploadInputLineKeys}},
    {DownloadDumpFilePath, {kDumpFilePath, DownloadInputLineKeys}},
    {SetupDumpFilePath, {kDumpFilePath, SetupInputLineKeys}},
    {SerialParameters, {kSerialParameters, RadioButtonKeys}},
    {UploadInputLineKeys, {kInputLineKeys, UploadDialogKeys}},
    {DownloadInputLineKeys, {kInputLineKeys, DownloadDialogKeys}},
    {SetupInputLineKeys, {kInputLineKeys, SetupDialogKeys}},
    {RadioButtonKeys, {kRadioButtonKeys, SetupDialogKeys}},
    {UploadDialogKeys, {kDialogKeys, UploadDialog}},
    {DownloadDialogKeys, {kDialogKeys, DownloadDialog}},
    {SetupDialogKeys, {kDialogKeys, SetupDialog}},
    {UploadDialog, {kUploadDialog, None}},
    {DownloadDialog, {kDownloadDialog, None}},
    {SetupDialog, {kSetupDialog, None}},
    {PickListKeys, {kPickListKeys, DownloadDialogKeys}},
    {StartUpload, {kStartUpload, None}},
    {StartDownload, {kStartDownload, None}},
};

// Every number from 1 to kHelpPageCount names exactly one page, whatever order the entries
// are in.
constexpr bool EachNumberNamesOnePage() {
  for (int number = 1; number <= kHelpPageCount; ++number) {
    int entries = 0;
    // The comparison adds 0 or 1, so a sum of 0 means a forgotten page and 2 a duplicate.
    for (const PageEntry& entry : kPages) entries += static_cast<int>(entry.page) == number;
    if (entries != 1) return false;
  }
  // The loop looks only at 1 to 20, so the size catches an entry outside them: with a 21st entry
  // for None each number still counts once, but 21 is not 20.
  return std::size(kPages) == static_cast<std::size_t>(kHelpPageCount);
}
// A forgotten or doubled page stops the build. HelpPageFor relies on this, since its fallback ends
// only because Welcome is in the table.
static_assert(EachNumberNamesOnePage());

}  // namespace

const HelpPage& HelpPageFor(HelpContext page) {
  // The entry has to be a reference: a copy would end with the loop, and the returned page would
  // dangle.
  for (const PageEntry& entry : kPages) {
    if (entry.page == page) return entry.help;
  }
  // Reached for None or a number outside 1 to 20; the second call finds Welcome and goes no
  // deeper.
  return HelpPageFor(HelpContext::Welcome);
}
