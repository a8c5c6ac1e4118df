// The command line of one subcommand: which options it was given, with their
// values, and its file arguments.
#pragma once

#include <optional>
#include <string>
#include <utility>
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
  bool has(const std::string& name, const std::string& alias = "") const { return value(name, alias).has_value(); }

  const std::vector<std::string>& positional() const { return positional_; }

 private:
  std::vector<std::string> positional_;
  std::vector<std::pair<std::string, std::string>> given_;  // name, value
};

}  // namespace pevro::tools
