#include "command_support.h"

#include <iostream>

#include "commands.h"
#include "data_file.h"
#include "io_failure.h"

namespace pevro::tools {

const char kUsage[] =
    "usage: pevro-data build [-o FILE] [--segments TABLE]\n"
    "       pevro-data import [--skip-bad] [--columns ORDER] -o FILE INPUT\n"
    "       pevro-data check [--strict] [--json] FILE\n"
    "       pevro-data stats FILE\n"
    "\n"
    "build   writes a data file of Chinese mobile prefixes from libphonenumber's\n"
    "        place descriptions (default FILE: pevro.dat; TABLE: the segment table\n"
    "        this program was built with)\n"
    "import  turns a UTF-8 CSV or TSV of 7-digit prefixes into a data file;\n"
    "        ORDER names the columns, e.g. prefix,province,city,area_code,card_type\n"
    "        (\"_\" skips one); nothing is written while a row is unusable unless\n"
    "        --skip-bad is given\n"
    "check   reports, by line, what makes queries on FILE fail or mislead; exit\n"
    "        status 1 on errors (and on warnings with --strict)\n"
    "stats   counts records, covered prefixes, provinces and card types, and by\n"
    "        segment the prefixes with a place and those with a card type only\n";

int usage_error(const std::string& message) {
  std::cerr << "pevro-data: " << message << "\n" << kUsage;
  return kExitUsage;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<ByteSource> open_or_report(const std::string& path) {
  try {
    return open_data_file(path);
  } catch (const IoFailure& failure) {
    std::cerr << "pevro-data: " << path << ": " << error_display_text(io_failure_message(failure.code())) << "\n";
    return nullptr;
  }
}

}  // namespace pevro::tools
