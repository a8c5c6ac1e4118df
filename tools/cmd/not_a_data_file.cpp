#include "cmd/not_a_data_file.h"

#include <memory>

#include "byte_words.h"
#include "common/input_file.h"
#include "import/formats.h"
#include "import/read_ahead_input.h"
#include "input_verdict.h"
#include "io_failure.h"
#include "number_normalizer.h"

namespace pevro::tools {
namespace {

// Enough of a table to see its first row by.
constexpr std::size_t kLookedAt = std::size_t{64} << 10;

bool is_blank_byte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Whether a query reads two bounds at the start of `line`: two runs of
// digits between the bytes it passes over (spaces, tabs, controls).
bool starts_with_two_bounds(std::string_view line) {
  for (int bound = 0; bound < 2; ++bound) {
    while (!line.empty() && is_blank_byte(line.front())) line.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < line.size() && !is_blank_byte(line[digits])) ++digits;
    if (digits == 0 || !byte_words::all_digits(line.substr(0, digits))) return false;
    line.remove_prefix(digits);
  }
  return true;
}

// The column, from 1, of the first field that reads as a mobile number in a
// table's first rows, as pevro-lookup reads one, and whether it is in the
// first row (then no header): a table of numbers to answer, which
// pevro-lookup reads, where one of prefixes and places is import's.
struct NumberColumn {
  std::size_t column = 0;
  bool in_first_row = false;
};
constexpr std::size_t kRowsLookedAt = 20;

std::optional<NumberColumn> number_column(std::string_view rows, char separator) {
  for (std::size_t row = 0; row < kRowsLookedAt && !rows.empty(); ++row) {
    const std::size_t lf = rows.find('\n');
    std::string_view line = rows.substr(0, lf);
    rows.remove_prefix(lf == std::string_view::npos ? rows.size() : lf + 1);
    for (std::size_t column = 1; ; ++column) {
      const std::size_t end = line.find(separator);
      std::string_view field = line.substr(0, end);
      while (!field.empty() && (field.front() == '"' || is_blank_byte(field.front()))) field.remove_prefix(1);
      while (!field.empty() && (field.back() == '"' || is_blank_byte(field.back()))) field.remove_suffix(1);
      if (normalize_written_number(field).ok) return NumberColumn{column, row == 0};
      if (end == std::string_view::npos) break;
      line.remove_prefix(end + 1);
    }
  }
  return std::nullopt;
}

Finding finding_on(std::uint64_t line, std::string message) {
  Finding finding;
  finding.kind = "not_a_data_file";
  finding.line = line;
  finding.message = std::move(message);
  return finding;
}

}  // namespace

std::optional<Finding> not_a_data_file(const std::string& path) {
  Result<std::unique_ptr<Input>> input = open_input(path);
  if (!input) return std::nullopt;
  ReadAheadInput ahead(**input);
  const std::string import = "pevro-data import -o pevro.dat " + path;
  try {
    const ImportFormat& format = import_format_of(ahead);
    if (format.name == "data") return std::nullopt;
    if (format.name == "phonedat")
      return finding_on(1, "this is a phone.dat file, not a data file: " + import + " converts it");
    const std::string_view opening = ahead.ahead(kLookedAt);
    const InputVerdict verdict = judge_opening(opening, opening.size() < kLookedAt, TextChoices{});
    if (verdict.refused()) return finding_on(1, "this file " + verdict.refusal);
    if (verdict.utf16())
      return finding_on(1, "this is UTF-16 text, as a table saved as Unicode text is, and never a data file: " +
                               import + " reads a CSV or TSV table into one");
    const std::optional<FilledLine> line = first_filled_line(opening.substr(verdict.bom_size));
    if (!line || starts_with_two_bounds(line->bytes)) return std::nullopt;
    // A number too long for a bound, alone: never a record, always a query.
    if (normalize_written_number(line->bytes).ok)
      return finding_on(line->number, "this is a list of phone numbers, not a data file (the line holds one, and no "
                                      "record's two bounds): pevro-lookup -i " + path + " answers them");
    if (line->bytes.find(verdict.separator) == std::string_view::npos) return std::nullopt;
    const bool tabs = verdict.separator == '\t';
    const std::string kind = std::string("this is a ") + (tabs ? "tab-separated" : "CSV") + " table";
    const std::string why = std::string(", not a data file (the line holds ") + (tabs ? "tabs" : "commas") +
                            ", and no record's two bounds): ";
    const std::string_view rows = opening.substr(static_cast<std::size_t>(line->bytes.data() - opening.data()));
    if (const std::optional<NumberColumn> numbers = number_column(rows, verdict.separator)) {
      const std::string lookup = std::string("pevro-lookup ") + (tabs ? "--tsv" : "--csv") +
                                 (numbers->in_first_row ? "" : " --header") +
                                 (numbers->column == 1 ? "" : " --column " + std::to_string(numbers->column)) +
                                 " -i " + path;
      return finding_on(line->number, kind + " of phone numbers" + why + lookup + " answers them");
    }
    return finding_on(line->number, kind + why + import + " makes a data file of it");
  } catch (const IoFailure&) {
    // Read as a data file, the same failure is said with its line.
  }
  return std::nullopt;
}

}  // namespace pevro::tools
