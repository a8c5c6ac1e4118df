#include "dataset/area_codes.h"

#include "dataset/prefecture_renames.h"

namespace pevro::tools {

std::vector<std::string> candidate_area_codes() {
  std::vector<std::string> codes{"010"};
  for (int c = 20; c <= 29; ++c) codes.push_back("0" + std::to_string(c));
  for (int c = 310; c <= 999; ++c) codes.push_back("0" + std::to_string(c));
  return codes;
}

namespace {

std::vector<std::string_view> split_list(std::string_view text) {
  static constexpr std::string_view kSeparator = "、";
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = text.find(kSeparator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + kSeparator.size());
  }
  return parts;
}

}  // namespace

AreaCodeTable AreaCodeTable::build(const FixedLineDirectory& directory,
                                   const std::vector<std::string>& codes) {
  AreaCodeTable table;
  auto offer = [&table](const ShortRegion& source_place, const std::string& code, int rank) {
    if (source_place.city.empty()) return;
    const ShortRegion place = current_name(source_place);
    auto [it, inserted] = table.codes_.try_emplace({place.province, place.city}, Entry{code, rank});
    if (inserted) return;
    if (rank < it->second.rank) {
      it->second = Entry{code, rank};
    } else if (rank == it->second.rank && code != it->second.code) {
      ++table.ambiguous_;
    }
  };

  for (const std::string& code : codes) {
    std::string description = directory.describe(code);
    if (description.empty()) continue;
    std::vector<std::string_view> parts = split_list(description);
    std::optional<ShortRegion> first = shorten_region(parts.front());
    if (!first) continue;
    const int alone = parts.size() == 1 ? 0 : 1;
    offer(*first, code, alone);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (parts[i].empty()) continue;
      offer(ShortRegion{first->province, shorten_city(parts[i])}, code, 2);
    }
  }
  return table;
}

std::optional<std::string> AreaCodeTable::find(const ShortRegion& region) const {
  auto it = codes_.find({region.province, region.city});
  if (it == codes_.end()) return std::nullopt;
  return it->second.code;
}

}  // namespace pevro::tools
