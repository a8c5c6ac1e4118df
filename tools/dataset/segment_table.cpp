#include "dataset/segment_table.h"

#include <algorithm>

#include "common/text.h"

namespace pevro::tools {

namespace {
constexpr std::string_view kNoPlace = "noplace";
}  // namespace

SegmentTable SegmentTable::parse(std::istream& in, std::vector<Failure>& bad_lines) {
  SegmentTable table;
  std::string line;
  for (std::uint64_t line_number = 1; std::getline(in, line); ++line_number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text = line;
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    text = trim(text);
    if (text.empty()) continue;
    std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) {
      bad_lines.push_back(Failure{.message = "expected PREFIX<TAB>OPERATOR", .line = line_number});
      continue;
    }
    std::string_view prefix = trim(text.substr(0, tab));
    std::string_view name = trim(text.substr(tab + 1));
    bool has_place = true;
    if (std::size_t second_tab = name.find('\t'); second_tab != std::string_view::npos) {
      std::string_view flag = trim(name.substr(second_tab + 1));
      name = trim(name.substr(0, second_tab));
      if (flag != kNoPlace) {
        bad_lines.push_back(
            Failure{.message = "the third column may only be \"" + std::string(kNoPlace) + "\"", .line = line_number});
        continue;
      }
      has_place = false;
    }
    if (prefix.empty() || prefix.size() > 7 || !all_digits(prefix)) {
      bad_lines.push_back(Failure{.message = "prefix must be 1 to 7 digits", .line = line_number});
      continue;
    }
    if (!is_plain_field(name)) {
      bad_lines.push_back(Failure{.message = "card type must be non-empty UTF-8 without spaces or control characters",
                                  .line = line_number});
      continue;
    }
    auto same = std::find_if(table.entries_.begin(), table.entries_.end(),
                             [&](const Entry& e) { return e.prefix == prefix; });
    if (same != table.entries_.end()) {
      bad_lines.push_back(
          Failure{.message = "prefix " + std::string(prefix) + " is listed twice", .line = line_number});
      continue;
    }
    table.entries_.push_back(Entry{std::string(prefix), std::string(name), has_place});
  }
  std::stable_sort(table.entries_.begin(), table.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.prefix.size() > b.prefix.size(); });
  table.index_keys();
  return table;
}

void SegmentTable::index_keys() {
  // Each entry covers the keys [prefix * 10^k, (prefix + 1) * 10^k - 1] for
  // k = 7 - its length; where entries nest, the longest (the first in
  // entries_) wins. A few hundred entries at most, so the pieces between
  // consecutive bounds are simply asked of every entry.
  std::vector<std::pair<int, int>> spans;
  std::vector<int> bounds;
  for (const Entry& e : entries_) {
    int scale = 1;
    for (std::size_t i = e.prefix.size(); i < 7; ++i) scale *= 10;
    const int low = std::stoi(e.prefix) * scale;
    spans.emplace_back(low, low + scale - 1);
    bounds.push_back(low);
    bounds.push_back(low + scale);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    const int low = bounds[b];
    const int high = bounds[b + 1] - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (spans[i].first > low || spans[i].second < high) continue;
      if (!key_ranges_.empty() && key_ranges_.back().entry == i && key_ranges_.back().high + 1 == low) {
        key_ranges_.back().high = high;
      } else {
        key_ranges_.push_back(KeyRange{low, high, i});
      }
      break;
    }
  }
}

const SegmentTable::Entry* SegmentTable::entry_for(int prefix) const {
  if (prefix >= 1000000 && prefix <= 9999999) {
    auto after = std::upper_bound(key_ranges_.begin(), key_ranges_.end(), prefix,
                                  [](int key, const KeyRange& r) { return key < r.low; });
    if (after == key_ranges_.begin()) return nullptr;
    const KeyRange& range = *std::prev(after);
    return prefix <= range.high ? &entries_[range.entry] : nullptr;
  }
  // Not a 7-digit key: match its digits as they are written.
  const std::string digits = std::to_string(prefix);
  for (const Entry& e : entries_)
    if (digits.compare(0, e.prefix.size(), e.prefix) == 0) return &e;
  return nullptr;
}

std::optional<Segment> SegmentTable::find(int prefix) const {
  const Entry* e = entry_for(prefix);
  if (e == nullptr) return std::nullopt;
  return Segment{e->name, e->has_place};
}

std::optional<std::string_view> SegmentTable::operator_for(int prefix) const {
  std::optional<Segment> segment = find(prefix);
  if (!segment) return std::nullopt;
  return segment->card_type;
}

}  // namespace pevro::tools
