#include "command_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "commands.h"
#include "data_file.h"
#include "io_failure.h"

namespace pevro::tools {

namespace {

struct CommandHelp {
  const char* name;
  const char* synopsis;
  const char* summary;  // for the overview
  const char* details;  // for SUBCOMMAND --help
};

const CommandHelp kCommands[] = {
    {"build", "pevro-data build [-o FILE] [--segments TABLE]",
     "writes the default data set: Chinese mobile prefixes with libphonenumber's\n"
     "        place descriptions and the segment table's card types",
     "Writes a data file of every 7-digit mobile prefix the segment table lists,\n"
     "with libphonenumber's place for it where the library has one; elsewhere the\n"
     "record carries the card type alone, with \"未知\" as province, city and area\n"
     "code. The segment table has one segment a line, PREFIX<TAB>CARD TYPE, the\n"
     "longest matching prefix winning; a third column \"noplace\" marks blocks\n"
     "without a home city (satellite phones), which never name a place.\n"
     "\n"
     "  -o, --output FILE  where to write (default: pevro.dat); written whole or\n"
     "                     not at all\n"
     "  --segments TABLE   the segment table (default: share/pevro/segments.tsv\n"
     "                     beside the installed program, else the build's copy)\n"},
    {"import", "pevro-data import [--skip-bad] [--columns ORDER] [--encoding ENC] [--format FMT] -o FILE INPUT",
     "turns a CSV or TSV of prefixes or prefix ranges, or a phone.dat file, into a\n"
     "        data file",
     "Reads a CSV (or TSV, when the first row holds a tab) with one prefix or one\n"
     "range of prefixes per row and writes a data file, sorted by prefix, with\n"
     "neighbouring prefixes of equal text merged into one range. INPUT \"-\" is\n"
     "standard input.\n"
     "\n"
     "The first row is a header when it names columns: prefix/号段/前缀, or\n"
     "low/起始 and high/结束, and province/省份, city/城市, area_code/区号,\n"
     "card_type/卡型/运营商. Without a header the columns are\n"
     "prefix,province,city,area_code,card_type.\n"
     "\n"
     "  -o, --output FILE  the data file to write; never the input itself\n"
     "  --columns ORDER    the column order, e.g. low,high,province,city,area_code,card_type\n"
     "                     (\"_\" skips a column)\n"
     "  --encoding ENC     utf-8 or gbk (read as GB18030); by default UTF-8, and\n"
     "                     GB18030 when the input is not valid UTF-8\n"
     "  --skip-bad         leave unusable rows out instead of writing nothing\n"
     "\n"
     "Refused, with line and column: a prefix that is not 7 digits, a text the\n"
     "data file's GBK cannot hold, an area code without its leading zero, an\n"
     "empty field or one with a space, a prefix given again with other fields.\n"
     "A UTF-8 BOM is dropped; provinces written with their suffix (北京市,\n"
     "广西壮族自治区) are written in the short form and counted in the summary.\n"
     "Exit status 1 when nothing was written.\n"},
    {"export", "pevro-data export [-o FILE] [--bom] DATAFILE",
     "writes a data file as UTF-8 CSV, one row per record, for editing and import",
     "Writes DATAFILE as UTF-8 CSV (to standard output unless -o is given) with\n"
     "the header low,high,province,city,area_code,card_type and one row per\n"
     "record, in file order. import of that CSV gives back the same file when\n"
     "check --strict passes on it and its records are sorted and merged.\n"
     "--bom starts the CSV with a UTF-8 byte order mark, which spreadsheets on\n"
     "Windows need to read it as UTF-8 (import drops it).\n"
     "A record whose text does not decode or is not four fields is exported as\n"
     "the window shows it and named on standard error. Exit status 1, with\n"
     "nothing written, when a record does not read.\n"},
    {"check", "pevro-data check [--strict] [--json] FILE",
     "reports, by line, what makes queries on FILE fail or mislead",
     "Reads FILE as a query does and reports, as FILE:LINE: error|warning:\n"
     "MESSAGE [kind], what makes queries fail or answer differently from what the\n"
     "file seems to say: bounds that do not read, are not 7-digit prefixes or are\n"
     "reversed, records hidden by earlier ones, text that is not GBK (or is\n"
     "UTF-8), a BOM, region texts that are not four fields, one province written\n"
     "two ways, odd area codes, stray CRs and 0x1A marks.\n"
     "\n"
     "  --strict  warnings fail too\n"
     "  --json    one JSON document: file, findings[], records, errors, warnings,\n"
     "            clean\n"
     "\n"
     "Exit status 0 when clean, 1 on errors (or warnings with --strict), 2 when\n"
     "FILE cannot be opened.\n"},
    {"stats", "pevro-data stats FILE",
     "counts records, covered prefixes, provinces and card types, and by\n"
     "        segment the prefixes with a place and those with a card type only",
     "Counts what FILE answers, as queries see it: records, covered keys, mobile\n"
     "prefixes, and those spread over provinces and card types; last, by\n"
     "segment, the prefixes with a place and those with a card type only.\n"},
};

std::string overview() {
  std::string text = "usage: ";
  bool first = true;
  for (const CommandHelp& c : kCommands) {
    text += (first ? "" : "       ") + std::string(c.synopsis) + "\n";
    first = false;
  }
  text += "       pevro-data --version\n\n";
  for (const CommandHelp& c : kCommands) {
    std::string name = c.name;
    text += name + std::string(8 - name.size(), ' ') + c.summary + "\n";
  }
  text += "\n'pevro-data COMMAND --help' tells more about each.\n";
  return text;
}

}  // namespace

const std::string kUsage = overview();

std::optional<std::string> command_help(const std::string& command) {
  for (const CommandHelp& c : kCommands)
    if (command == c.name) return "usage: " + std::string(c.synopsis) + "\n\n" + c.details;
  return std::nullopt;
}

int usage_error(const std::string& message) {
  std::cerr << "pevro-data: " << message << "\n" << kUsage;
  return kExitUsage;
}

std::string io_error_text(int err) { return error_display_text(IoFailure::from_errno(err).what()); }

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
  const bool stdin_input = path == "-";
  const int fd = stdin_input ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string shown = stdin_input ? "standard input" : path;
  if (fd < 0) {
    error = "cannot open " + shown + ": " + io_error_text(errno);
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + shown + ": " + io_error_text(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (!stdin_input) ::close(fd);
  return ok;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<ByteSource> open_or_report(const std::string& path) {
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    std::cerr << "pevro-data: " << path << ": " << error_display_text(failure.what()) << "\n";
    return nullptr;
  }
}

}  // namespace pevro::tools
