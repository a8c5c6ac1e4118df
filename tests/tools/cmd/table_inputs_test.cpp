// pevro-data on the tables analysts hand it, as pandas and Excel save them
// (UTF-16 either way round, GBK, a workbook by mistake), and what it says
// about a file it cannot use: which file it is, which command reads it,
// and only options the command has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "import/phonedat_file.h"
#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;
using pevro::testing::read_file;
using pevro::testing::TempDir;
using pevro::testing::utf16;
using testing::quote;
using testing::run;

std::string data_tool() { return std::string(PEVRO_DATA_EXE) + " "; }

const std::string kWritten = "1380013 1380013 " + gbk("北京 北京 010 中国移动") + "\r\n" + "1380014 1380014 " +
                             gbk("北京 北京 010 中国联通") + "\r\n";

// Each form imports to the same data file. pandas writes its own two, so
// the fixture is what to_csv really gives.
TEST(ImportCommand, ReadsTablesAsPandasAndExcelSaveThem) {
  TempDir dir;
  const std::string pandas = R"(
import sys, pandas
frame = pandas.DataFrame({'号段': ['1380013', '1380014'], '省份': ['北京', '北京'], '城市': ['北京', '北京'],
                          '区号': ['010', '010'], '卡型': ['中国移动', '中国联通']})
frame.to_csv(sys.argv[1], encoding='utf-16', index=False)
frame.to_csv(sys.argv[2], encoding='gbk', index=False)
)";
  const pevro::testing::ChildRun wrote = pevro::testing::run_program(
      "/usr/bin/python3", {"-c", pandas, (dir.path() / "pandas-utf16.csv").string(),
                           (dir.path() / "pandas-gbk.csv").string()});
  ASSERT_EQ(wrote.status, 0) << wrote.err << " (is python3-pandas installed? scripts/setup.sh lists it)";
  // What pandas gave: UTF-16 LE after its mark, comma-separated.
  ASSERT_EQ(read_file(dir.path() / "pandas-utf16.csv").substr(0, 6), utf16(u"号段", false, true));
  const std::u16string excel = u"号段\t省份\t城市\t区号\t卡型\r\n1380013\t北京\t北京\t010\t中国移动\r\n"
                               u"1380014\t北京\t北京\t010\t中国联通\r\n";
  dir.write("excel-unicode.txt", utf16(excel));
  dir.write("excel-unicode-be.txt", utf16(excel, true));

  for (const char* name : {"pandas-utf16.csv", "pandas-gbk.csv", "excel-unicode.txt", "excel-unicode-be.txt"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path out = dir.path() / (std::string(name) + ".dat");
    const testing::Run r =
        run(data_tool() + "import -o " + quote(out.string()) + " " + quote((dir.path() / name).string()) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(out), kWritten);
    EXPECT_NE(r.out.find("from 2 rows of a CSV (0 left out)"), std::string::npos) << r.out;
  }
  // Standard input too, and merge and diff read it the same way.
  const testing::Run piped = run(data_tool() + "merge - < " + quote((dir.path() / "pandas-utf16.csv").string()));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, kWritten);
  const testing::Run same = run(data_tool() + "diff " + quote((dir.path() / "excel-unicode-be.txt").string()) + " " +
                                quote((dir.path() / "pandas-gbk.csv").string()));
  EXPECT_EQ(same.status, 0) << same.out;
}

// A workbook or a compressed file is no table: refused before any row, in
// pevro-lookup's words (in its every mode), with the way to a CSV; the
// --format hint, which no format answers, is left out.
TEST(ImportCommand, RefusesAWorkbookInPevroLookupsWords) {
  TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"book.xlsx", std::string("PK\x03\x04\x14\0\x06\0", 8)},
      {"book.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
      {"table.csv.gz", "\x1F\x8B\x08\x00"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = dir.write(file.name, file.bytes).string();
    const pevro::testing::ChildRun lookup =
        pevro::testing::run_program(PEVRO_LOOKUP_EXE, {"--csv", "-i", path}, {.dir = dir.path()});
    EXPECT_EQ(lookup.status, 2);
    const std::string said = "pevro-lookup: " + path + " ";
    ASSERT_EQ(lookup.err.rfind(said, 0), 0u) << lookup.err;
    const std::string reason = lookup.err.substr(said.size(), lookup.err.size() - said.size() - 1);
    EXPECT_NE(reason.find(", not text: "), std::string::npos) << reason;
    // The same in the mode that reads lines as they came.
    const pevro::testing::ChildRun lines =
        pevro::testing::run_program(PEVRO_LOOKUP_EXE, {"-i", path}, {.dir = dir.path()});
    EXPECT_EQ(lines.status, 2);
    EXPECT_EQ(lines.err, lookup.err);
    EXPECT_EQ(lines.out, "");

    for (const std::string command : {"import -o out.dat ", "merge -o out.dat "}) {
      const testing::Run r = run("cd " + quote(dir.path().string()) + " && " + data_tool() + command + file.name + " 2>&1");
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.out, std::string(file.name) + ": " + reason + "; nothing written\n") << command;
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.dat"));
    }
  }
}

// check given what is no data file says what it is and which command reads
// it, in one finding, rather than a finding for each of its lines; a data
// file, however damaged, is checked line by line.
TEST(CheckCommand, SaysWhatAFileIsWhenItIsNoDataFile) {
  TempDir dir;
  std::string csv = "prefix,province,city,area_code,card_type\n";
  for (int i = 0; i < 1000; ++i) csv += std::to_string(1380000 + i) + ",北京,北京,010,中国移动\n";
  dir.write("export.csv", csv);
  dir.write("gbk.csv", "\r\n" + gbk("1380013,北京,北京,010,中国移动\r\n"));
  dir.write("table.tsv", "号段\t省份\n1380013\t北京\n");
  dir.write("unicode.txt", utf16(u"号段\t省份\r\n"));
  dir.write("phone.dat", write_phonedat("2302", {PhoneDatRow{.prefix = 1300000, .card_type = 1, .province = "北京",
                                                               .city = "北京", .zip = "100000", .area_code = "010"}}));
  dir.write("book.xlsx", std::string("PK\x03\x04\x14\0\x06\0", 8));
  dir.write("broken.dat", "13O0000 1 A B C D\r\n1380000,1380009 A B C D\r\n");
  // Tables of the numbers to answer, as customer lists are.
  dir.write("customers.csv", gbk("姓名,手机\r\n张三,\"138 0013 8000\"\r\n"));
  dir.write("customers.tsv", "13800138000\tA\n");
  dir.write("numbers.txt", "\n+86 138 0013 8000\n13900139000\n");
  struct Case {
    const char* file;
    int line;
    std::string says;  // after "FILE:LINE: error: "
  };
  const Case cases[] = {
      {"export.csv", 1, "this is a CSV table, not a data file (the line holds commas, and no record's two bounds): "
                        "pevro-data import -o pevro.dat export.csv makes a data file of it"},
      {"gbk.csv", 2, "this is a CSV table"},
      {"table.tsv", 1, "this is a tab-separated table"},
      {"unicode.txt", 1, "this is UTF-16 text, as a table saved as Unicode text is"},
      {"phone.dat", 1, "this is a phone.dat file, not a data file: pevro-data import -o pevro.dat phone.dat converts it"},
      {"book.xlsx", 1, "this file is a ZIP file, such as an .xlsx workbook, not text"},
      {"customers.csv", 1, "this is a CSV table of phone numbers, not a data file (the line holds commas, and no "
                           "record's two bounds): pevro-lookup --csv --header --column 2 -i customers.csv answers them"},
      {"customers.tsv", 1, "this is a tab-separated table of phone numbers, not a data file (the line holds tabs, and "
                           "no record's two bounds): pevro-lookup --tsv -i customers.tsv answers them"},
      {"numbers.txt", 2, "this is a list of phone numbers, not a data file (the line holds one, and no record's two "
                         "bounds): pevro-lookup -i numbers.txt answers them"},
  };
  const std::string in_dir = "cd " + quote(dir.path().string()) + " && " + data_tool();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const testing::Run r = run(in_dir + "check " + c.file + " 2>&1");
    EXPECT_EQ(r.status, 1);
    const std::string head = std::string(c.file) + ":" + std::to_string(c.line) + ": error: " + c.says;
    EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" [not_a_data_file]\n" + std::string(c.file) + ": 0 records, 1 errors, 0 warnings\n"),
              std::string::npos)
        << r.out;
  }
  const testing::Run json = run(in_dir + "check --json export.csv");
  EXPECT_NE(json.out.find("\"kind\":\"not_a_data_file\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"errors\":1,\"warnings\":0,\"clean\":false}"), std::string::npos) << json.out;

  const testing::Run broken = run(in_dir + "check broken.dat 2>&1");
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("broken.dat:1: error: Invalid numeric input."), std::string::npos) << broken.out;
  EXPECT_EQ(broken.out.find("not_a_data_file"), std::string::npos) << broken.out;
}

// How the text was read is said before the rows it left out, which it may
// explain: read again whole as GB18030 past the first megabyte, or read as
// --encoding says over another encoding's byte order mark. A pipe that
// would have to be read again is refused with the line and --encoding, and
// no word on formats, since no format would read it otherwise.
TEST(ImportCommand, SaysHowItReadTheTextBeforeTheRowsItLeftOut) {
  TempDir dir;
  std::string megabyte = "prefix,province,city,area_code,card_type\n";
  std::size_t lines = 1;
  for (int i = 0; megabyte.size() <= (1 << 20); ++i, ++lines)
    megabyte += std::to_string(1300000 + i) + ",北京,北京,010,中国移动\n";
  dir.write("late.csv", megabyte + gbk("1400000,北京,北京,010,中国移动\n"));
  dir.write("unicode.csv", utf16(u"prefix,province,city,area_code,card_type\n1380013,北京,北京,010,中国移动\n"));
  const std::string in_dir = "cd " + quote(dir.path().string()) + " && " + data_tool();
  const std::string gbk_line = std::to_string(lines + 1);

  const testing::Run again = run(in_dir + "import -o out.dat late.csv 2>&1");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out.rfind("pevro-data: late.csv is not UTF-8 from line " + gbk_line + " on, after lines that were: "
                            "read it again whole as GB18030 (--encoding utf-8 reads it as UTF-8)\nlate.csv:2:",
                            0),
            0u)
      << again.out.substr(0, 400);
  const testing::Run as_said = run(in_dir + "import --encoding utf-8 --skip-bad -o out.dat late.csv 2>&1");
  EXPECT_EQ(as_said.status, 0) << as_said.out;
  EXPECT_EQ(as_said.out.rfind("late.csv:" + gbk_line + ":9: province is not valid UTF-8\n", 0), 0u) << as_said.out;

  const testing::Run piped =
      run("cd " + quote(dir.path().string()) + " && cat late.csv | " + data_tool() + "import -o out.dat - 2>&1");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out.substr(0, 400),
            "-:" + gbk_line + ": is not UTF-8 from this line on, and lines before it held characters read as UTF-8; "
            "standard input cannot be read again to read them as GB18030: give --encoding gbk (or --encoding utf-8); "
            "nothing written\n");

  const testing::Run marked = run(in_dir + "import --encoding utf-8 -o out.dat unicode.csv 2>&1");
  EXPECT_EQ(marked.status, 1);
  EXPECT_EQ(marked.out.rfind("pevro-data: unicode.csv starts with a UTF-16LE byte order mark, but is read as UTF-8 as "
                             "--encoding says (--encoding auto reads it as UTF-16LE)\nunicode.csv:1:",
                             0),
            0u)
      << marked.out;
  // A header the mark spoils fails the table: the note comes with the
  // failure, and no word on formats.
  dir.write("marked.csv", "\xEF\xBB\xBFprefix,province,city,area_code,card_type\n1380013,北京,北京,010,中国移动\n");
  const testing::Run header = run(in_dir + "import --encoding gbk -o out.dat marked.csv 2>&1");
  EXPECT_EQ(header.status, 1);
  EXPECT_EQ(header.out, "marked.csv: the header on line 1 must name prefix (or low and high) once (or give the order "
                        "with --columns); marked.csv starts with a UTF-8 byte order mark, but is read as GB18030 as "
                        "--encoding says (--encoding auto reads it as UTF-8); nothing written\n");
}

// stats stops where queries stop, and says the line: a record count is no
// count of the user's. A file that is no data file is said to be what it is.
TEST(StatsCommand, SaysTheLineItStoppedAt) {
  TempDir dir;
  dir.write("late.dat", "1380013 1380013 A B C D\r\n\r\n1380014,1380014 A B C D\r\n");
  dir.write("edited.csv", "low,high,province,city,area_code,card_type\n1380013,1380013,北京,北京,010,中国移动\n");
  const std::string in_dir = "cd " + quote(dir.path().string()) + " && " + data_tool();
  const struct {
    const char* file;
    int line;
    std::string then;  // what follows the line's message
  } cases[] = {
      {"late.dat", 3, ""},
      {"edited.csv", 1, "pevro-data: edited.csv: this is a CSV table, not a data file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const testing::Run r = run(in_dir + "stats " + c.file + " 2>&1");
    EXPECT_EQ(r.status, 1);
    const std::string line = std::to_string(c.line);
    EXPECT_NE(r.out.find("\nstopped at line " + line + ": Invalid numeric input.\npevro-data: " + c.file + ":" + line +
                         ": Invalid numeric input.\n" + c.then),
              std::string::npos)
        << r.out;
  }
}

// merge and diff suggest only what they take: the encoding note names
// --encoding, which they take for the CSV sources after it, as they take
// --columns; a usage error shows the command's own usage, not all of them.
TEST(MergeCommand, SuggestsOnlyOptionsItHas) {
  TempDir dir;
  dir.write("gbk.csv", gbk("1380013,北京,北京,010,中国移动\n"));
  dir.write("ordered.csv", "北京,北京,010,中国联通,1380014\n");
  dir.write("pevro.dat", kWritten);
  const std::string in_dir = "cd " + quote(dir.path().string()) + " && " + data_tool();

  const testing::Run noted = run(in_dir + "merge -o out.dat gbk.csv 2>&1");
  EXPECT_EQ(noted.status, 0) << noted.out;
  EXPECT_NE(noted.out.find("gbk.csv is not UTF-8 (line 1); read it as GB18030 (--encoding utf-8 reads it as UTF-8)"),
            std::string::npos)
      << noted.out;
  const testing::Run as_suggested = run(in_dir + "merge -o out.dat --encoding utf-8 gbk.csv 2>&1");
  EXPECT_EQ(as_suggested.status, 1) << as_suggested.out;
  EXPECT_NE(as_suggested.out.find("gbk.csv:1:9: province is not valid UTF-8"), std::string::npos) << as_suggested.out;

  // Each option holds for the CSV sources after it, up to the next of its kind.
  const testing::Run per_source =
      run(in_dir + "merge --encoding gbk gbk.csv --encoding auto --columns province,city,area_code,card_type,prefix "
                   "ordered.csv pevro.dat");
  EXPECT_EQ(per_source.status, 0);
  EXPECT_EQ(per_source.out, kWritten);
  const testing::Run diffed =
      run(in_dir + "diff --columns province,city,area_code,card_type,prefix ordered.csv pevro.dat");
  EXPECT_EQ(diffed.status, 1) << diffed.out;  // ordered.csv has no 1380013
  EXPECT_NE(diffed.out.find("prefixes that differ\t1\n"), std::string::npos) << diffed.out;

  struct Usage {
    std::string arguments;
    std::string message;
  };
  const Usage usages[] = {
      {"merge --encoding gbk pevro.dat", "pevro-data: --encoding gbk comes before no CSV SOURCE; it reads the CSV "
                                         "SOURCEs after it\n"},
      {"merge --encoding latin1 gbk.csv", "pevro-data: unknown encoding \"latin1\" (use auto, utf-8 or gbk)\n"},
      {"diff --columns prefix gbk.csv pevro.dat", "pevro-data: "},
      {"diff --format xls gbk.csv pevro.dat", "pevro-data: unknown format \"xls\" (use phonedat, data or csv)\n"},
      {"merge --bogus pevro.dat", "pevro-data: unknown option --bogus\n"},
  };
  for (const Usage& u : usages) {
    SCOPED_TRACE(u.arguments);
    const testing::Run r = run(in_dir + u.arguments + " 2>&1");
    EXPECT_EQ(r.status, 2);
    const std::string command = u.arguments.substr(0, u.arguments.find(' '));
    EXPECT_EQ(r.out.rfind(u.message, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nUsage: pevro-data " + command + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("'pevro-data " + command + " --help' tells more.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("  or:  "), std::string::npos) << "no overview of every command: " << r.out;
  }
}

}  // namespace
}  // namespace pevro::tools
