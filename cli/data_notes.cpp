#include "data_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "byte_words.h"
#include "gbk_text.h"
#include "io_failure.h"
#include "system_error_text.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

// Region texts saved as UTF-8: some are not ASCII, and every one that is not
// is valid UTF-8, which GBK text almost never is.
bool region_texts_are_utf8(const FirstMatchIndex& index) {
  std::size_t utf8 = 0;
  for (std::uint32_t region = 0; region < index.region_count(); ++region) {
    const std::string_view text = index.region(region);
    if (byte_words::is_ascii(text)) continue;
    if (!is_valid_utf8(text)) return false;
    ++utf8;
  }
  return utf8 > 0;
}

// A phone.dat file fails at its first record: a four-digit version, then
// the binary offset of its index. Its name, or those opening bytes, tell it.
bool looks_like_phone_dat(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "phone.dat") return true;
  char head[8];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n != sizeof head || !byte_words::all_digits(std::string_view(head, 4))) return false;
  // An offset inside a file of a few megabytes has a zero high byte; text
  // never holds one.
  return head[7] == '\0';
}

// A table saved as text (an edited export of the data): its first line
// holds commas or tabs, which no data file's first record does.
bool looks_like_a_table(const std::string& path) {
  char head[512];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view first(head, static_cast<std::size_t>(n));
  const std::string_view line = first.substr(0, first.find('\n'));
  return line.find(',') != std::string_view::npos || line.find('\t') != std::string_view::npos;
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
    // Where it stops, as an editor shows the file: its line where the
    // failure has one, else how many records were read.
    const std::uint64_t line = lookup.database() ? lookup.database()->info().problem_line : 0;
    const std::size_t records = index.record_count();
    const std::string where = line > 0 ? "at line " + std::to_string(line)
                                       : "after " + std::to_string(records) + (records == 1 ? " record" : " records");
    const std::string why = " (" + without_full_stop(failure_text(*failure)) + ")";
    if (records == 0) {
      diagnostics += "pevro-lookup: the data file " + path + " holds no record it can read: it fails " + where + why +
                     ", so every number answers io_error\n";
    } else {
      diagnostics += "pevro-lookup: the data file " + path + " cannot be read " + where + why +
                     "; numbers that no earlier record covers answer io_error\n";
    }
    if (records == 0 && looks_like_phone_dat(path)) {
      diagnostics += "pevro-lookup: " + path + " looks like a phone.dat file; pevro-data import --format phonedat -o "
                     "pevro.dat " + path + " converts it\n";
    } else if (records == 0 && looks_like_a_table(path)) {
      diagnostics += "pevro-lookup: " + path + " looks like a table; pevro-data import -o pevro.dat " + path +
                     " makes a data file of it\n";
    }
  }
  if (region_texts_are_utf8(index)) {
    diagnostics += "pevro-lookup: the data file " + path +
                   " holds its place names in UTF-8, but a data file's text is GBK, so they show as other "
                   "characters; convert it with iconv -f UTF-8 -t CP936 " + path + " > pevro-gbk.dat\n";
  }
}

bool run_has_no_data(const SearchingDataFileSystem& files, const IndexedLookup& lookup) {
  if (!files.found() || files.open_failure()) return true;
  return lookup.index().tail_failure() && lookup.index().record_count() == 0;
}

}  // namespace pevro::cli
