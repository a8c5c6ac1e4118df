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
      options.given_.push_back({a, args[i + 1], options.positional_.size()});
      ++i;
    } else if (listed(flags, a)) {
      options.given_.push_back({a, "", options.positional_.size()});
    } else {
      return Failure{.message = "unknown option " + a};
    }
  }
  return options;
}

std::optional<std::string> Options::value(const std::string& name, const std::string& alias) const {
  std::optional<std::string> found;
  for (const Given& g : given_)
    if (g.name == name || (!alias.empty() && g.name == alias)) found = g.value;
  return found;
}

std::vector<Options::Placed> Options::placed(const std::string& name) const {
  std::vector<Placed> all;
  for (const Given& g : given_)
    if (g.name == name) all.push_back({g.value, g.first_file});
  return all;
}

}  // namespace pevro::tools
