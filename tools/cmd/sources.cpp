#include "cmd/sources.h"

#include <new>

#include "cmd/installed_files.h"
#include "input_encoding.h"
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

Result<const ImportFormat*> named_format(const Options& args) {
  const std::optional<std::string> name = args.value("--format");
  if (!name) return static_cast<const ImportFormat*>(nullptr);
  if (const ImportFormat* format = import_format_named(*name)) return format;
  return Failure{.message = "unknown format \"" + *name + "\" (use " + import_format_names() + ")"};
}

const char* const kSourceTableOptionsHelp =
    "  --encoding ENC     the CSV SOURCEs after it are read in ENC: auto (the\n"
    "                     default; UTF-8, GB18030 or UTF-16 as import finds),\n"
    "                     utf-8, or gbk (read as GB18030)\n"
    "  --columns ORDER    the CSV SOURCEs after it have these columns, as import\n"
    "                     --columns names them\n";

Result<void> apply_table_option(const std::string& option, const std::string& value, TableOptions& table) {
  if (option == "--encoding") {
    const std::optional<InputEncoding> named = parse_input_encoding(value);
    if (!named) return Failure{.message = "unknown encoding \"" + value + "\" (use auto, utf-8 or gbk)"};
    table.encoding = *named;
    return {};
  }
  Result<std::vector<Column>> order = parse_column_order(value);
  if (!order) return order.failure();
  table.order = std::move(*order);
  return {};
}

Result<std::vector<TableOptions>> source_table_options(const Options& args,
                                                       const std::vector<const ImportFormat*>& formats) {
  std::vector<TableOptions> options(formats.size());
  for (const std::string option : {"--encoding", "--columns"}) {
    // Each sets the sources from its place on; a later one of its kind
    // takes over from there.
    const std::vector<Options::Placed> given = args.placed(option);
    for (std::size_t k = 0; k < given.size(); ++k) {
      TableOptions checked;
      if (Result<void> value = apply_table_option(option, given[k].value, checked); !value) return value.failure();
      const std::size_t end = k + 1 < given.size() ? given[k + 1].first_file : formats.size();
      bool reaches_a_table = false;
      for (std::size_t i = given[k].first_file; i < end; ++i) {
        if (!formats[i]->takes_table_options) continue;
        (void)apply_table_option(option, given[k].value, options[i]);
        reaches_a_table = true;
      }
      if (!reaches_a_table)
        return Failure{.message = option + " " + given[k].value + " comes before no CSV SOURCE; it reads the CSV " +
                                  "SOURCEs after it"};
    }
  }
  return options;
}

RunFile SourceFile::as_input() const {
  if (name == "-") return RunFile{"-", "standard input"};
  return RunFile{name == kDefaultSource ? shown : name, "the source " + name};
}

}  // namespace pevro::tools
