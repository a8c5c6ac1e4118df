#include "cmd/not_a_data_file.h"

#include <memory>

#include "byte_words.h"
#include "common/input_file.h"
#include "import/formats.h"
#include "import/read_ahead_input.h"
#include "input_verdict.h"
#include "io_failure.h"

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
    if (!line || line->bytes.find(verdict.separator) == std::string_view::npos || starts_with_two_bounds(line->bytes))
      return std::nullopt;
    const bool tabs = verdict.separator == '\t';
    return finding_on(line->number, std::string("this is a ") + (tabs ? "tab-separated" : "CSV") + " table, not a " +
                                        "data file (the line holds " + (tabs ? "tabs" : "commas") + ", and no " +
                                        "record's two bounds): " + import + " makes a data file of it");
  } catch (const IoFailure&) {
    // Read as a data file, the same failure is said with its line.
  }
  return std::nullopt;
}

}  // namespace pevro::tools
