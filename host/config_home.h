// The host's part in finding a home for the configuration file: whether the program's own
// directory can be written, the user's configuration folder ($XDG_CONFIG_HOME/kavella/), and
// making that folder. The choice between the two homes is the configuration file's own.
#pragma once

#include <optional>
#include <string>

namespace host {

// Files can be made in the program's directory, as the system decides for this user (root
// is refused too on a read-only file system or an immutable directory).
bool ProgramDirectoryWritable();
// Tests give the answer themselves; nullopt asks the system again.
void OverrideProgramDirectoryWritable(std::optional<bool> writable);

// The program was installed: it lies in a "bin" or "sbin" directory (/usr/bin, /usr/local/bin,
// ~/.local/bin), where programs are installed and configuration files do not belong, or in a
// directory it cannot write.
bool ProgramInstalled();

// The user's folder for this program's configuration, with a trailing "/":
// $XDG_CONFIG_HOME/kavella/, or $HOME/.config/kavella/ when XDG_CONFIG_HOME is unset, empty or
// not an absolute path. Empty when HOME is needed and is not an absolute path either.
std::string ConfigHomeDirectory();

// Makes the directory and any missing parents, each one new with mode 0700 (only the user's);
// true when it is there as a directory afterwards.
[[nodiscard]] bool MakeDirectories(const std::string& directory);

// Something of this name exists (a file of any kind, or a link, even a broken one).
bool NameExists(const std::string& name);

}  // namespace host
