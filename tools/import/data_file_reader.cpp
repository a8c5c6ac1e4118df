#include "import/data_file_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text.h"
#include "datafile/answered_keys.h"
#include "gbk_text.h"
#include "import/text_fields.h"
#include "region_fields.h"

namespace pevro::tools {
namespace {

constexpr std::int32_t kFirstKey = 1'000'000;
constexpr std::int32_t kLastKey = 9'999'999;

// A record's text as it will be written, or why it cannot be.
struct ReadText {
  PlaceFields fields;
  std::string problem;
};

ReadText read_text(const std::string& region) {
  ReadText read;
  if (first_invalid_gbk(region) != std::string::npos) {
    read.problem = "the region text is not valid GBK";
    return read;
  }
  if (reads_as_utf8(region)) {
    read.problem = "the region text reads as UTF-8, not GBK (the file was saved in another encoding)";
    return read;
  }
  const RegionFields f = split_region_text(region);
  read.fields = {gbk_to_utf8(f.province), gbk_to_utf8(f.city), gbk_to_utf8(f.area_code), gbk_to_utf8(f.card_type)};
  if (region != " " + f.province + " " + f.city + " " + f.area_code + " " + f.card_type ||
      f.card_type.find(' ') != std::string::npos) {
    const std::string_view shown = std::string_view(region).substr(region.front() == ' ' ? 1 : 0);
    read.problem = "the region text " + quoted_excerpt(gbk_to_utf8(shown)) +
                   " is not four fields after single spaces (province city area_code card_type)";
    return read;
  }
  if (std::optional<FieldProblem> problem = place_fields_problem(read.fields)) read.problem = problem->message;
  return read;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "  1380000 1380099 text": two numbers, then a space and a text.
bool is_record_line(std::string_view line) {
  std::size_t i = 0;
  for (int bound = 0; bound < 2; ++bound) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < line.size() && is_digit(line[i])) ++i;
    if (i == digits) return false;
  }
  return i + 1 < line.size() && line[i] == ' ';
}

}  // namespace

Result<ImportResult> import_data_file(ByteSource& source) {
  Result<DataFileAnswers> read = read_data_file_answers(source);
  if (!read) return read.failure();
  const DataFileAnswers& answers = *read;

  ImportResult result;
  result.rows = answers.records;
  result.hidden_records = answers.hidden_records;
  result.text_after_end_mark_line = answers.text_after_end_mark_line;

  // Texts repeat over many records; each is read once.
  constexpr std::uint32_t kRefused = UINT32_MAX;
  std::vector<std::uint32_t> written_as(answers.regions.size());
  std::vector<std::string> problems(answers.regions.size());
  std::vector<NameChanges> renamed(answers.regions.size());
  std::unordered_map<std::string, std::uint32_t> numbers;
  for (std::size_t i = 0; i < answers.regions.size(); ++i) {
    ReadText text = read_text(answers.regions[i]);
    if (!text.problem.empty()) {
      written_as[i] = kRefused;
      problems[i] = std::move(text.problem);
      continue;
    }
    write_in_default_names(text.fields, renamed[i]);
    if (std::optional<std::string> why = written_text_problem(text.fields)) {
      written_as[i] = kRefused;
      problems[i] = std::move(*why);
      continue;
    }
    // Two texts may be written alike (北京市 and 北京): one number, so that
    // neighbours join.
    auto [number, fresh] =
        numbers.try_emplace(region_text(text.fields[0], text.fields[1], text.fields[2], text.fields[3]),
                            static_cast<std::uint32_t>(result.regions.size()));
    if (fresh) result.regions.push_back(number->first);
    written_as[i] = number->second;
  }
  std::vector<bool> counted;
  for (const AnsweredRun& run : answers.runs) {
    if (counted.size() <= run.line) counted.resize(run.line + 1);
    const bool first_run_of_record = !counted[run.line];
    counted[run.line] = true;
    const std::uint32_t region = written_as[run.region];
    if (region == kRefused) {
      if (first_run_of_record) result.leave_out(Failure{.message = problems[run.region], .line = run.line});
      continue;
    }
    if (first_run_of_record) {
      ++result.used;
      add_name_changes(result.renamed, renamed[run.region]);
    }
    const std::int32_t low = std::max(run.low, kFirstKey);
    const std::int32_t high = std::min(run.high, kLastKey);
    result.keys_outside_prefixes += std::int64_t{run.high} - run.low + 1 - (low <= high ? std::int64_t{high} - low + 1 : 0);
    if (low > high) continue;
    if (!result.ranges.empty() && result.ranges.back().region == region &&
        std::int64_t{result.ranges.back().high} + 1 == low) {
      result.ranges.back().high = high;
    } else {
      result.ranges.push_back(RangeLine{low, high, region});
    }
  }
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const Failure& a, const Failure& b) { return a.line < b.line; });
  return result;
}

bool looks_like_data_file(std::string_view bytes) {
  // Enough lines to tell a file of records from a table whose first row
  // happens to look like one; a record that is broken further on is still
  // read as one, so that reading it names its line.
  constexpr int kLinesLookedAt = 16;
  // A data file saved with a BOM is still one; reading it says why it fails.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  int looked_at = 0;
  while (!bytes.empty() && looked_at < kLinesLookedAt) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (trim(line).empty()) continue;
    if (static_cast<unsigned char>(trim(line).front()) == 0x1A) break;  // the end, for every query
    if (line.find_first_of("\t,") != std::string_view::npos) return false;
    if (looked_at == 0 && !is_record_line(line)) return false;
    ++looked_at;
  }
  return looked_at > 0;
}

}  // namespace pevro::tools
