#include "command_help.h"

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

}  // namespace pevro::tools
