/*
 * Picks the default data file and segment table: the regular file of that name in the installed
 * data folder, or else the path set at build time.
 */
#include "cmd/installed_files.h"

#include <filesystem>
#include <optional>

#include "data_file.h"
#include "data_search.h"

#ifndef PEVRO_SEGMENTS_FILE
#define PEVRO_SEGMENTS_FILE "segments.tsv"
#endif
#ifndef PEVRO_DEFAULT_DATA_FILE
#define PEVRO_DEFAULT_DATA_FILE "pevro.dat"
#endif

namespace pevro::tools {

std::string installed_or_built(const std::string& name, const std::string& built) {
  if (std::optional<std::filesystem::path> folder = installed_data_folder()) {
    const std::filesystem::path installed = *folder / name;
    // With an error code, a file that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
  }
  return built;
}

std::string default_data_file() { return installed_or_built(kDataFileName, PEVRO_DEFAULT_DATA_FILE); }

std::string default_segment_table() { return installed_or_built("segments.tsv", PEVRO_SEGMENTS_FILE); }

}  // namespace pevro::tools
