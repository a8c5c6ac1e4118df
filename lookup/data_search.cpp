#include "data_search.h"

#include <cstdlib>
#include <system_error>

#include "data_file.h"
#include "io_failure.h"

namespace pevro {
namespace {

std::string absolute_or_as_is(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(folder, ec);
  if (ec) return folder.string();
  std::filesystem::path normal = full.lexically_normal();
  if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();  // "/x/." is "/x/"
  return normal.string();
}

}  // namespace

std::filesystem::path installed_data_folder(const std::filesystem::path& executable) {
  return (executable.parent_path() / ".." / "share" / "pevro").lexically_normal();
}

std::optional<std::filesystem::path> installed_data_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute()) return std::nullopt;
  return installed_data_folder(exe);
}

std::optional<std::filesystem::path> user_data_folder(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && xdg_data_home[0] == '/') return std::filesystem::path(xdg_data_home) / "pevro";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "pevro";
  return std::nullopt;
}

std::vector<std::filesystem::path> library_data_folders() {
  std::vector<std::filesystem::path> folders{PEVRO_LIBRARY_DATA_FOLDER};
  if (folders.front() != PEVRO_PACKAGE_DATA_FOLDER) folders.emplace_back(PEVRO_PACKAGE_DATA_FOLDER);
  return folders;
}

DataSearchPlaces data_search_places(std::optional<std::string> named_file, std::string origin) {
  DataSearchPlaces places;
  places.named_file = std::move(named_file);
  places.named_origin = std::move(origin);
  if (const char* env = std::getenv(kDataPathVariable); env && *env) places.env_file = env;
  places.user_folder = user_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (std::optional<std::filesystem::path> installed = installed_data_folder()) {
    places.installed_folders.push_back(*installed);
  }
  return places;
}

DataSearchPlaces library_search_places(SearchOrder order) {
  DataSearchPlaces places = data_search_places(std::nullopt, {});
  if (order == SearchOrder::library) places.current_folder.reset();
  places.installed_folders = library_data_folders();
  places.installed_origin = "installed with the library";
  return places;
}

std::filesystem::path find_data_file(SearchOrder order) {
  SearchingDataFileSystem files(library_search_places(order));
  if (const std::optional<std::string> found = files.find_data_file()) return *found;
  std::string message = "no data file; looked for:";
  for (const std::string& place : files.places_tried()) message += "\n  " + place;
  throw Error(message);
}

SearchingDataFileSystem::SearchingDataFileSystem(DataSearchPlaces places) : places_(std::move(places)) {}

std::optional<std::string> SearchingDataFileSystem::find_data_file() {
  found_ = search();
  return found_;
}

std::optional<std::string> SearchingDataFileSystem::search() {
  tried_.clear();
  const auto named = [&](const std::string& path, const char* origin) -> std::optional<std::string> {
    if (is_regular_file_path(path)) return path;
    tried_.push_back(path + " (" + origin + ")");
    return std::nullopt;
  };
  if (places_.named_file) return named(*places_.named_file, places_.named_origin.c_str());
  if (places_.env_file) return named(*places_.env_file, "$PEVRO_DATA");

  const auto in_folder = [&](const std::string& shown, const std::filesystem::path& folder,
                             const char* origin) -> std::optional<std::string> {
    std::optional<std::string> found = find_data_file_in(folder);
    if (found) {
      tried_.clear();
    } else {
      tried_.push_back(std::string(kDataFileName) + " in " + shown + " (" + origin + ")");
    }
    return found;
  };
  if (places_.current_folder) {
    if (auto found = in_folder(absolute_or_as_is(*places_.current_folder), *places_.current_folder,
                               "current folder, any case"))
      return found;
  }
  if (places_.user_folder) {
    if (auto found = in_folder(places_.user_folder->string(), *places_.user_folder,
                               "your own data set, $XDG_DATA_HOME/pevro"))
      return found;
  }
  for (const std::filesystem::path& folder : places_.installed_folders) {
    if (auto found = in_folder(folder.string(), folder, places_.installed_origin.c_str())) return found;
  }
  return std::nullopt;
}

std::unique_ptr<ByteSource> SearchingDataFileSystem::open(const std::string& path) {
  open_failure_.reset();
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    open_failure_ = failure;
    throw;
  }
}

}  // namespace pevro
