#include "cmd/sources.h"

#include "cmd/installed_files.h"
#include "common/files.h"

namespace pevro::tools {

Result<SourceFile> read_source(const std::string& name, const ImportFormat* forced) {
  SourceFile source;
  source.name = name;
  const bool default_set = name == kDefaultSource;
  source.shown = default_set ? default_data_file() : name == "-" ? "standard input" : name;
  Result<std::string> bytes = read_whole_file(default_set ? source.shown : name);
  if (!bytes) {
    Failure failure = bytes.failure();
    if (default_set) failure.message = "the default data set: " + failure.message;
    return failure;
  }
  source.bytes = std::move(*bytes);
  source.format = default_set ? import_format_named("data") : forced ? forced : &import_format_of(source.bytes);
  return source;
}

}  // namespace pevro::tools
