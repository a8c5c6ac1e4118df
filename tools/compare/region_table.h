// Region texts numbered once each, so that answers from several data sets
// compare by number: equal texts, equal numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pevro::tools {

class RegionTable {
 public:
  std::uint32_t number_of(std::string_view text) {
    auto [it, fresh] = numbers_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
    if (fresh) texts_.push_back(it->first);
    return it->second;
  }
  const std::string& text(std::uint32_t number) const { return texts_[number]; }
  std::vector<std::string>& texts() { return texts_; }

 private:
  std::unordered_map<std::string, std::uint32_t> numbers_;
  std::vector<std::string> texts_;
};

}  // namespace pevro::tools
