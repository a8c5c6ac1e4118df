#include "cmd/options.h"

#include <algorithm>

namespace pevro::tools {

Result<Options> Options::parse(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                               const std::vector<std::string>& flags) {
  Options options;
  auto listed = [](const std::vector<std::string>& names, const std::string& a) {
    return std::find(names.begin(), names.end(), a) != names.end();
  };
  bool only_positional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_positional || a.empty() || a[0] != '-' || a == "-") {
      options.positional_.push_back(a);
    } else if (a == "--") {
      only_positional = true;
    } else if (listed(with_value, a)) {
      if (i + 1 >= args.size()) return Failure{.message = a + " needs a value"};
      options.given_.emplace_back(a, args[++i]);
    } else if (listed(flags, a)) {
      options.given_.emplace_back(a, "");
    } else {
      return Failure{.message = "unknown option " + a};
    }
  }
  return options;
}

std::optional<std::string> Options::value(const std::string& name, const std::string& alias) const {
  std::optional<std::string> found;
  for (const auto& [given, v] : given_)
    if (given == name || (!alias.empty() && given == alias)) found = v;
  return found;
}

}  // namespace pevro::tools
