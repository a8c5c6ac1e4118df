#include "run_summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "json_writer.h"
#include "messages.h"

namespace pevro::cli {
namespace {

using Tally = std::vector<std::pair<std::string, std::uint64_t>>;

// The counts gathered from the regions: found rows split into those that
// name a place and those that name only a card type (the default set's
// records for blocks without a home city), and by province and card type.
struct Found {
  std::uint64_t with_place = 0;
  std::uint64_t card_type_only = 0;
  Tally by_province;
  Tally by_card_type;
};

Tally sorted(const std::map<std::string, std::uint64_t>& counts) {
  Tally tally(counts.begin(), counts.end());
  std::stable_sort(tally.begin(), tally.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return tally;
}

Found found_rows(const RunSummaryInput& run) {
  Found found;
  std::map<std::string, std::uint64_t> provinces, card_types;
  for (std::size_t region = 0; region < run.counts.found_by_region.size(); ++region) {
    const std::uint64_t n = run.counts.found_by_region[region];
    if (n == 0) continue;
    const Answer& f = run.places[region];
    const bool place = f.province != text::kUnknown || f.city != text::kUnknown;
    (place ? found.with_place : found.card_type_only) += n;
    provinces[std::string(f.province)] += n;
    card_types[std::string(f.card_type)] += n;
  }
  found.by_province = sorted(provinces);
  found.by_card_type = sorted(card_types);
  return found;
}

void line(std::string& out, std::uint64_t count, std::string_view indent, std::string_view what) {
  char number[32];
  std::snprintf(number, sizeof number, "%12llu", static_cast<unsigned long long>(count));
  out += number;
  out += indent;
  out += what;
  out += '\n';
}

void object_of(json::Writer& json, std::string_view name, const Tally& tally) {
  json.key(name).begin_object();
  for (const auto& [key, n] : tally) json.member(key, n);
  json.end_object();
}

}  // namespace

std::string summary_text(const RunSummaryInput& run) {
  const RunCounts& c = run.counts;
  const Found found = found_rows(run);
  std::string out = "pevro-lookup: summary of " + std::to_string(c.rows) + " rows read (encoding " +
                    std::string(run.encoding) + ")\n";
  if (run.data_file) {
    out += "  data file " + run.data_file->path.string() + ": " + std::to_string(run.data_file->records) +
           " records, " + std::to_string(run.data_file->prefixes) + " of the 1,000,000 mobile prefixes\n";
  } else {
    out += "  no data file\n";
  }
  line(out, found.with_place, "  ", "found with a place");
  line(out, found.card_type_only, "  ", "found with a card type only");
  line(out, c.not_found, "  ", "not found");
  line(out, c.rejected_total(), "  ", "refused");
  for (const auto& [reason, n] : sorted({c.rejected.begin(), c.rejected.end()})) line(out, n, "    ", reason);
  line(out, c.missing_data, "  ", "without data (missing_data)");
  line(out, c.io_error, "  ", "met a read error of the data file (io_error)");
  line(out, c.short_rows + c.long_rows, "  ",
       "irregular rows (" + std::to_string(c.short_rows) + " short, " + std::to_string(c.long_rows) + " long)");
  line(out, c.undecodable_cells, "  ", "cells with undecodable bytes");
  out += "  found by province:\n";
  for (const auto& [province, n] : found.by_province) line(out, n, "    ", province);
  out += "  found by card type:\n";
  for (const auto& [card_type, n] : found.by_card_type) line(out, n, "    ", card_type);
  return out;
}

std::string summary_json(const RunSummaryInput& run) {
  const RunCounts& c = run.counts;
  const Found found = found_rows(run);
  std::string out;
  json::Writer json(out);
  json.begin_object();
  json.member("rows", c.rows);
  json.member("found_with_place", found.with_place);
  json.member("found_card_type_only", found.card_type_only);
  json.member("not_found", c.not_found);
  json.key("refused").begin_object();
  json.member("total", c.rejected_total());
  object_of(json, "by_reason", sorted({c.rejected.begin(), c.rejected.end()}));
  json.end_object();
  json.member("missing_data", c.missing_data);
  json.member("io_error", c.io_error);
  json.key("irregular_rows").begin_object();
  json.member("short", c.short_rows);
  json.member("long", c.long_rows);
  json.end_object();
  json.member("cells_with_undecodable_bytes", c.undecodable_cells);
  json.member("encoding", run.encoding);
  json.key("data_file");
  if (run.data_file) {
    json.begin_object();
    json.member("path", run.data_file->path.string());
    json.member("records", static_cast<std::uint64_t>(run.data_file->records));
    json.member("prefixes", static_cast<std::uint64_t>(run.data_file->prefixes));
    json.end_object();
  } else {
    json.null_value();
  }
  object_of(json, "by_province", found.by_province);
  object_of(json, "by_card_type", found.by_card_type);
  json.end_object();
  out += '\n';
  return out;
}

}  // namespace pevro::cli
