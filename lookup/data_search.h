// Where a data file is looked for when the caller does not open one by
// path. Five places, in order, each skipped when the caller leaves it out:
//   1. a file the caller names;
//   2. the file named by $PEVRO_DATA;
//   3. pevro.dat in the working folder (any case);
//   4. pevro.dat in the user's own data set, $XDG_DATA_HOME/pevro (any case);
//   5. pevro.dat in the data set installed with the program or the library
//      (any case).
// A file named by 1 or 2 is the only place looked at: answers never
// silently come from a different data set than the one asked for. The
// programs search all five (their 5 being ../share/pevro from the folder
// holding the executable); the library's SearchOrder leaves out 1, and 3
// for SearchOrder::library (pevro/pevro.h). The window does not use this;
// it keeps to the working folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_file_system.h"
#include "io_failure.h"
#include "pevro/pevro.h"

namespace pevro {

inline constexpr const char* kDataPathVariable = "PEVRO_DATA";

struct DataSearchPlaces {
  std::optional<std::string> named_file;                     // 1
  std::string named_origin;                                  // how messages name where 1 came from
  std::optional<std::string> env_file;                       // 2: $PEVRO_DATA, when set and not empty
  std::optional<std::filesystem::path> current_folder = ".";  // 3
  std::optional<std::filesystem::path> user_folder;          // 4: $XDG_DATA_HOME/pevro
  std::vector<std::filesystem::path> installed_folders;      // 5
  std::string installed_origin = "installed with the program";
};

// The programs' places for this process: the file the caller names
// (`origin` saying where, as messages name it), $PEVRO_DATA, $XDG_DATA_HOME
// and $HOME from the environment, and the installed folder from
// /proc/self/exe.
DataSearchPlaces data_search_places(std::optional<std::string> named_file, std::string origin);

// The library's places for this process in `order`.
DataSearchPlaces library_search_places(SearchOrder order);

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

// The data sets installed with the library: share/pevro under the prefix
// it was built for, then under the prefix of the Debian package, when the
// two differ.
std::vector<std::filesystem::path> library_data_folders();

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
