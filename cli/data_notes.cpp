#include "data_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "data_file_hints.h"
#include "input_verdict.h"
#include "io_failure.h"
#include "system_error_text.h"

namespace pevro::cli {
namespace {

// Enough of a file that fails at its first record to tell what it is.
constexpr std::size_t kHeadLookedAt = std::size_t{64} << 10;

std::string head_of(const std::string& path) {
  std::string head(kHeadLookedAt, '\0');
  std::size_t got = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  for (ssize_t n; got < head.size() && (n = ::read(fd, head.data() + got, head.size() - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(fd);
  head.resize(got);
  return head;
}

// What a file that fails at its first record is instead, as its opening
// shows it (the text kit's verdict, as pevro-data check judges it), with
// the command that makes a data file of it; nothing where it shows none.
std::optional<std::string> what_it_is_instead(const std::string& path) {
  const std::string head = head_of(path);
  if (looks_like_phone_dat(path, head)) return phone_dat_hint(path);
  const InputVerdict verdict = judge_opening(head, head.size() < kHeadLookedAt, TextChoices{});
  if (verdict.refused()) return path + " " + verdict.refusal;
  const std::string import = "pevro-data import -o pevro.dat " + path + " makes a data file of it";
  if (verdict.utf16()) return path + " is UTF-16 text, as a table saved as Unicode text is; " + import;
  const std::optional<FilledLine> line = first_filled_line(std::string_view(head).substr(verdict.bom_size));
  if (!line || line->bytes.find(verdict.separator) == std::string_view::npos) return std::nullopt;
  const bool tabs = verdict.separator == '\t';
  return path + " looks like a " + (tabs ? "tab-separated" : "CSV") + " table (line " +
         std::to_string(line->number) + " holds " + (tabs ? "tabs" : "commas") + "); " + import;
}

std::string without_full_stop(std::string text) {
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace

void note_data_file(const SearchingDataFileSystem& files, const IndexedLookup& lookup, std::string& diagnostics) {
  if (!files.found()) {
    diagnostics += "pevro-lookup: no data file; looked for:\n";
    for (const std::string& place : files.places_tried()) diagnostics += "  " + place + "\n";
    return;
  }
  const std::string& path = *files.found();
  if (files.open_failure()) {
    diagnostics += "pevro-lookup: cannot open the data file " + path + ": " +
                   failure_text(*files.open_failure()) + "\n";
    return;
  }
  const FirstMatchIndex& index = lookup.index();
  if (const IoFailure* failure = index.tail_failure()) {
    // The line, as an editor counts it: records are no count of the user's.
    const std::uint64_t line = lookup.database() ? lookup.database()->info().problem_line : 0;
    const std::string why = " (" + without_full_stop(failure_text(*failure)) + ")";
    if (index.record_count() == 0) {
      diagnostics += "pevro-lookup: the data file " + path + " holds no record it can read: it fails" +
                     (line != 0 ? " at line " + std::to_string(line) : std::string()) + why +
                     ", so every number answers io_error\n";
    } else {
      diagnostics += "pevro-lookup: the data file " + path + " cannot be read" +
                     (line != 0 ? " from line " + std::to_string(line) : std::string()) + why +
                     "; numbers that no earlier record covers answer io_error\n";
    }
    if (index.record_count() == 0) {
      if (const std::optional<std::string> instead = what_it_is_instead(path))
        diagnostics += "pevro-lookup: " + *instead + "\n";
    }
  }
  if (region_texts_are_utf8(index)) {
    diagnostics += "pevro-lookup: " + utf8_places_hint(path) + "\n";
  }
}

bool run_has_no_data(const SearchingDataFileSystem& files, const IndexedLookup& lookup) {
  if (!files.found() || files.open_failure()) return true;
  return lookup.index().tail_failure() && lookup.index().record_count() == 0;
}

}  // namespace pevro::cli
