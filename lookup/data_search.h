// Where the command line looks for its data file, in order: the file named
// on the command line, else the file named by $PEVRO_DATA, else pevro.dat in
// the current folder (any case), else the data set installed with the
// program (../share/pevro/ from the folder holding the executable). A file
// named on the command line or in the environment is the only place looked
// at: answers never silently come from a different data set than the one
// asked for. The window does not use this; it keeps to the current folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_file_system.h"
#include "io_failure.h"

namespace pevro {

inline constexpr const char* kDataPathVariable = "PEVRO_DATA";

struct DataSearchPlaces {
  std::optional<std::string> named_file;  // --data
  std::optional<std::string> env_file;    // $PEVRO_DATA, when set and not empty
  std::filesystem::path current_folder = ".";
  std::optional<std::filesystem::path> user_folder;       // $XDG_DATA_HOME/pevro
  std::optional<std::filesystem::path> installed_folder;  // <exe dir>/../share/pevro
};

// The places for this process: $PEVRO_DATA, $XDG_DATA_HOME and $HOME from
// the environment and the installed folder from /proc/self/exe.
DataSearchPlaces data_search_places(std::optional<std::string> named_file);

// The folder of the user's own data set as the XDG base directories place
// it: $XDG_DATA_HOME/pevro, or $HOME/.local/share/pevro when XDG_DATA_HOME
// is unset, empty or relative (which the XDG rules say to ignore); nothing
// without either. Arguments are the variables' values, null when unset.
std::optional<std::filesystem::path> user_data_folder(const char* xdg_data_home, const char* home);

// `executable`'s folder, then ../share/pevro, without touching the disk.
std::filesystem::path installed_data_folder(const std::filesystem::path& executable);

// The installed data folder of this process's own program (from
// /proc/self/exe), where pevro.dat and the toolkit's segment table are
// installed; nothing when the link cannot be read.
std::optional<std::filesystem::path> installed_data_folder();

class SearchingDataFileSystem final : public DataFileSystem {
 public:
  explicit SearchingDataFileSystem(DataSearchPlaces places);

  std::optional<std::string> find_data_file() override;
  std::unique_ptr<ByteSource> open(const std::string& path) override;

  // The places the last search tried, in order, as a user would read them
  // ("pevro.dat in /home/me (any case)"); empty after a search that found
  // the file.
  const std::vector<std::string>& places_tried() const { return tried_; }
  // The file the last search found, if any.
  const std::optional<std::string>& found() const { return found_; }
  // Why the last open failed, if it did.
  const std::optional<IoFailure>& open_failure() const { return open_failure_; }

 private:
  std::optional<std::string> search();

  DataSearchPlaces places_;
  std::vector<std::string> tried_;
  std::optional<std::string> found_;
  std::optional<IoFailure> open_failure_;
};

}  // namespace pevro
