// The files merge and diff read as data sets, as the command line names
// them: a path, "-" for standard input, or "default" for the default data
// set ("./default" is a file of that name). Each is read as a stream, its
// first bytes read ahead to tell its format.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <vector>

#include "cmd/options.h"
#include "common/failure.h"
#include "common/input_file.h"
#include "import/formats.h"
#include "import/read_ahead_input.h"
#include "output_file.h"

namespace pevro::tools {

inline constexpr std::string_view kDefaultSource = "default";

struct SourceFile {
  std::string name;   // as the command line gave it
  std::string shown;  // as messages name it: the path, the default set's included
  std::unique_ptr<Input> input;
  std::unique_ptr<ReadAheadInput> ahead;  // what the format's reader reads
  const ImportFormat* format = nullptr;   // as forced, or known by its first bytes
  bool guessed = false;                   // known by its first bytes

  // The file as the run's check of inputs against outputs names it.
  RunFile as_input() const;
};

// Opens the file and tells its format. The default set is always read as a
// data file; any other file in `forced` when given, else in the format its
// first bytes show. A failure names the file.
Result<SourceFile> open_source(const std::string& name, const ImportFormat* forced);

// The format --format names (nothing where it is not given); fails with a
// usage message on a name no format has.
Result<const ImportFormat*> named_format(const Options& args);

// Sets in `table` what --encoding or --columns (`option`) says; fails on a
// value it does not take, with the message for the user.
Result<void> apply_table_option(const std::string& option, const std::string& value, TableOptions& table);

// How each source's table is read, `formats` being the sources' in the
// order the command line gives them: --encoding ENC and --columns ORDER
// hold for the CSV sources after them, up to the next of their kind
// ("--encoding gbk a.csv b.csv"). Fails with a usage message on an unknown
// name, or an option that comes before no CSV source.
Result<std::vector<TableOptions>> source_table_options(const Options& args,
                                                       const std::vector<const ImportFormat*>& formats);

// --encoding and --columns for merge and diff's --help.
extern const char* const kSourceTableOptionsHelp;

}  // namespace pevro::tools
