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

DataSearchPlaces data_search_places(std::optional<std::string> named_file) {
  DataSearchPlaces places;
  places.named_file = std::move(named_file);
  if (const char* env = std::getenv(kDataPathVariable); env && *env) places.env_file = env;
  places.installed_folder = installed_data_folder();
  return places;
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
  if (places_.named_file) return named(*places_.named_file, "--data");
  if (places_.env_file) return named(*places_.env_file, "$PEVRO_DATA");

  if (auto found = find_data_file_in(places_.current_folder)) return found;
  tried_.push_back(std::string(kDataFileName) + " in " + absolute_or_as_is(places_.current_folder) +
                   " (current folder, any case)");
  if (places_.installed_folder) {
    if (auto found = find_data_file_in(*places_.installed_folder)) {
      tried_.clear();
      return found;
    }
    tried_.push_back(std::string(kDataFileName) + " in " + places_.installed_folder->string() +
                     " (installed with the program)");
  }
  return std::nullopt;
}

std::unique_ptr<ByteSource> SearchingDataFileSystem::open(const std::string& path) {
  open_failure_.reset();
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    open_failure_ = failure.what();
    throw;
  }
}

}  // namespace pevro
