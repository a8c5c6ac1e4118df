#include "cmd/sources.h"

#include <new>

#include "cmd/installed_files.h"
#include "io_failure.h"

namespace pevro::tools {

Result<SourceFile> open_source(const std::string& name, const ImportFormat* forced) {
  SourceFile source;
  source.name = name;
  const bool default_set = name == kDefaultSource;
  const std::string path = default_set ? default_data_file() : name;
  Result<std::unique_ptr<Input>> input = open_input(path);
  if (!input) {
    Failure failure = input.failure();
    if (default_set) failure.message = "the default data set: " + failure.message;
    return failure;
  }
  source.input = std::move(*input);
  source.shown = source.input->name();
  source.ahead = std::make_unique<ReadAheadInput>(*source.input);
  if (default_set) {
    source.format = import_format_named("data");
  } else if (forced) {
    source.format = forced;
  } else {
    source.guessed = true;
    try {
      source.format = &import_format_of(*source.ahead);
    } catch (const IoFailure& failure) {
      Failure shown = read_failure(failure);
      shown.file = source.shown;
      return shown;
    } catch (const std::bad_alloc&) {
      return Failure{.message = "not enough memory for reading it ahead to tell its format", .file = source.shown};
    }
  }
  return source;
}

RunFile SourceFile::as_input() const {
  if (name == "-") return RunFile{"-", "standard input"};
  return RunFile{name == kDefaultSource ? shown : name, "the source " + name};
}

}  // namespace pevro::tools
