// The command line of one subcommand: which options it was given, with their
// values, and its file arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"

namespace pevro::tools {

class Options {
 public:
  // `with_value` options take the next argument as their value; `flags` take
  // none. "--" ends the options; "-" alone is a file argument (standard input).
  // Fails on an unknown option or a value missing at the end.
  static Result<Options> parse(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                               const std::vector<std::string>& flags);

  // The value of the last of `name` or `alias` given ("" for a flag).
  std::optional<std::string> value(const std::string& name, const std::string& alias = "") const;
  // Each `name` given, with its value and the first file argument after it
  // (from 0), for options that say how to read the files after them
  // ("--encoding gbk a.csv b.csv").
  struct Placed {
    std::string value;
    std::size_t first_file;
  };
  std::vector<Placed> placed(const std::string& name) const;
  bool has(const std::string& name, const std::string& alias = "") const { return value(name, alias).has_value(); }

  const std::vector<std::string>& positional() const { return positional_; }

 private:
  std::vector<std::string> positional_;
  struct Given {
    std::string name;
    std::string value;
    std::size_t first_file;  // file arguments before it
  };
  std::vector<Given> given_;
};

}  // namespace pevro::tools
