#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "answer_printer.h"
#include "child_process.h"
#include "csv_reader.h"
#include "csv_writer.h"
#include "indexed_lookup.h"
#include "data_file.h"
#include "fake_window.h"
#include "gbk_text.h"
#include "first_match_index.h"
#include "io_failure.h"
#include "messages.h"
#include "number_query.h"
#include "pevro_version.h"
#include "region_fields.h"
#include "row_answerer.h"
#include "test_files.h"
#include "workbook_xml.h"

namespace pevro {
namespace {

using testing::FakeWindow;
using testing::gbk;
using testing::TempDir;

struct CliRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs the command line in `dir` through bash, with `input` on standard input.
CliRun run_cli(const TempDir& dir, const std::string& args, const std::string& input = "",
            const std::string& tail = "") {
  dir.write("stdin.txt", input);
  // $PEVRO_DATA or the caller's own data set would take the place of the
  // fixtures where the folder has no pevro.dat.
  const testing::ChildRun run =
      testing::run_shell("cd '" + dir.path().string() + "' && unset PEVRO_DATA && export XDG_DATA_HOME='" +
                         dir.path().string() + "/none' && '" PEVRO_LOOKUP_EXE "' " + args + " < stdin.txt" + tail);
  return {run.out, run.err, run.status};
}

const std::string kFixture = "1391234 1391234 " + gbk("江苏 南京 025 中国移动") + "\r\n" +
                             "1300000 1300999 A\tB C D E F\r\n";

TEST(CliTest, AnswersNumbersAsTabSeparatedColumns) {
  TempDir dir;
  dir.write("Pevro.Dat", kFixture);  // found without regard to case
  const CliRun run = run_cli(dir, "13912345678 13000001234 18612345678");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "13912345678\t江苏\t南京\t025\t中国移动\n"
            "13000001234\tA\\tB\tC\tD\tE F\n"
            "18612345678\t未知\t未知\t未知\t未知\n");
  EXPECT_EQ(run.err, "");
}

TEST(CliTest, JsonGivesEveryOutcome) {
  TempDir dir;
  dir.write("good.dat", kFixture);
  dir.write("bad.dat", "13O0000 1300999 x\r\n");
  const CliRun found = run_cli(dir, "--json --exact --data good.dat 13912345678 18612345678 139123");
  EXPECT_EQ(found.status, 1);
  EXPECT_EQ(found.out,
            "{\"input\":\"13912345678\",\"outcome\":\"found\",\"province\":\"江苏\",\"city\":\"南京\","
            "\"area_code\":\"025\",\"card_type\":\"中国移动\"}\n"
            "{\"input\":\"18612345678\",\"outcome\":\"not_found\",\"province\":\"未知\",\"city\":\"未知\","
            "\"area_code\":\"未知\",\"card_type\":\"未知\"}\n"
            "{\"input\":\"139123\",\"outcome\":\"rejected\",\"message\":\"输入错误\","
            "\"caption\":\"请检查(号码要有效)\"}\n");
  EXPECT_EQ(found.err, "pevro-lookup: 139123: 输入错误\n");
  // Read as written, the refusal says why, and the window's caption is not shown.
  EXPECT_EQ(run_cli(dir, "--json --data good.dat 139123").out,
            "{\"input\":\"139123\",\"outcome\":\"rejected\",\"message\":\"not a mobile number: not eleven digits "
            "once +86, 0086 or 86 is dropped\"}\n");

  // A run without data has a status of its own.
  const CliRun missing = run_cli(dir, "--json --data absent.dat 13912345678");
  EXPECT_EQ(missing.out,
            "{\"input\":\"13912345678\",\"outcome\":\"missing_data\",\"message\":\"数据文件丢失\","
            "\"caption\":\"请检查\"}\n");
  EXPECT_EQ(missing.status, 4);

  const CliRun malformed = run_cli(dir, "--json --data bad.dat 13912345678 13912345678");
  EXPECT_EQ(malformed.out,
            "{\"input\":\"13912345678\",\"outcome\":\"io_error\",\"code\":106,"
            "\"message\":\"Invalid numeric input.\"}\n"
            "{\"input\":\"13912345678\",\"outcome\":\"io_error\",\"code\":106,"
            "\"message\":\"Invalid numeric input.\"}\n");
  EXPECT_EQ(malformed.status, 4);
  // The rows' messages cannot name the file; one line before them does,
  // once for the run.
  EXPECT_EQ(malformed.err,
            "pevro-lookup: the data file bad.dat holds no record it can read: it fails at line 1 (Invalid numeric "
            "input), so every number answers io_error\n");

  // Read in part: the rows it cannot answer are refused rows, and the line
  // it stops at is named as an editor shows it.
  dir.write("half.dat", kFixture + "13O0000 1300999 x\r\n");
  EXPECT_EQ(run_cli(dir, "--data half.dat 13912345678").err,
            "pevro-lookup: the data file half.dat cannot be read from line 3 (Invalid numeric input); numbers that no "
            "earlier record covers answer io_error\n");
  // An edited export of the data, saved as a table, says how to make it one.
  dir.write("edited.csv", "prefix,province,city\n1391234,江苏,南京\n");
  EXPECT_EQ(run_cli(dir, "--data edited.csv 13912345678").err,
            "pevro-lookup: the data file edited.csv holds no record it can read: it fails at line 1 (Invalid numeric "
            "input), so every number answers io_error\npevro-lookup: edited.csv looks like a CSV table (line 1 holds "
            "commas); pevro-data import -o pevro.dat edited.csv makes a data file of it\n");
  EXPECT_EQ(run_cli(dir, "--data half.dat 13912345678 18612345678").status, 1);
}

TEST(CliTest, ReadsOneQueryPerLineFromStandardInput) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  const CliRun run = run_cli(dir, "--exact", "13912345678\r\n\n 1391234\n\xFF\t\"x\nlast1391234");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "13912345678\t江苏\t南京\t025\t中国移动\n"
            "\t输入错误\n"
            " 1391234\t未知\t未知\t未知\t未知\n"  // key from " 139123"
            "\xEF\xBF\xBD\\t\"x\t输入错误\n"
            "last1391234\t输入错误\n");
}

TEST(CliTest, UsageErrorsAndHelp) {
  TempDir dir;
  EXPECT_EQ(run_cli(dir, "--bogus").status, 2);
  EXPECT_EQ(run_cli(dir, "--data").status, 2);
  const CliRun help = run_cli(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: pevro-lookup")) << help.out;
  const CliRun version = run_cli(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pevro-lookup " + std::string(kVersion) + "\n");
}

TEST(CliTest, RefusesFoldersAndFifosAsDataFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "pevro.dat");
  EXPECT_EQ(run_cli(dir, "13912345678").out, "13912345678\t数据文件丢失\n");
  EXPECT_EQ(run_cli(dir, "--data /dev/null 13912345678").out, "13912345678\t数据文件丢失\n");
}

// A reader that goes away has what it wanted: a quiet end, status 0, in
// every mode, refused rows or not, on one thread or several.
TEST(CliTest, OutputClosedEarlyEndsQuietly) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  std::string many;
  for (int i = 0; i < 300000; ++i) many += "13912345678\n";
  const std::pair<const char*, const char*> modes[] = {
      {"", "13912345678\t江苏\t南京\t025\t中国移动\n"},
      {"--csv", "13912345678,江苏,南京,025,中国移动,found,\n"},
      {"--json --normalize", "{\"input\":\"13912345678\",\"outcome\":\"found\",\"province\":\"江苏\","
                             "\"city\":\"南京\",\"area_code\":\"025\",\"card_type\":\"中国移动\"}\n"},
  };
  for (const auto& [mode, first_row] : modes) {
    for (const char* threads : {" --threads 1", " --threads 3 --block-bytes 64", " --threads 2"}) {
      const std::string args = mode + std::string(threads);
      const CliRun run = run_cli(dir, args, many, " | head -1; exit ${PIPESTATUS[0]}");
      EXPECT_EQ(run.out, first_row) << args;
      EXPECT_EQ(run.err, "") << args;
      EXPECT_EQ(run.status, 0) << args;
    }
  }
}

// Tab-separated output keeps one row on one line and every byte seen: the
// line breaks, tab and backslash by their letters, any other control byte
// (NUL too) as \xHH.
TEST(CliTest, TabSeparatedOutputEscapesEveryControlByte) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  const std::string bad_character =
      "not a mobile number: holds a character other than digits, spaces, dashes, dots and parentheses";
  for (const char* args : {"", "--exact"}) {
    const std::string reason = *args ? "输入错误" : bad_character;
    const CliRun run = run_cli(dir, args, std::string("a\0b\x01\x1F\x7F\\c\td\re", 12) + "\n");
    EXPECT_EQ(run.out, "a\\x00b\\x01\\x1F\\x7F\\\\c\\td\\re\t" + reason + "\n") << args;
    EXPECT_EQ(run.err, "pevro-lookup: stdin:1: a\\x00b\\x01\\x1F\\x7F\\\\c\\td\\re: " + reason + "\n") << args;
  }
}

// Every way of writing standard output is checked: rows, --help, --version.
TEST(CliTest, FullOutputDeviceIsAnError) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  for (const char* args : {"13912345678", "--help", "--version", "--csv < /dev/null --bom"}) {
    const testing::ChildRun run = testing::run_shell("cd '" + dir.path().string() + "' && '" PEVRO_LOOKUP_EXE "' " +
                                                     args + " > /dev/full");
    EXPECT_EQ(run.status, 3) << args;
    EXPECT_EQ(run.err, "pevro-lookup: cannot write to standard output: Disk full.\n") << args;
  }
}

// CSV in, CSV out: every row once, in order, its fields as they were.
TEST(CliTest, CsvRoundTrips) {
  struct Case {
    std::string args;
    std::string input;
    std::string out;
    std::string err;
    int status;
  };
  const std::string header = ",province,city,area_code,card_type,outcome,reason\n";
  const std::string jiangsu = ",江苏,南京,025,中国移动,found,\n";
  const Case cases[] = {
      // BOM, CR LF, quotes, a line break inside quotes, a header named column, a short row
      {"--csv --header --column 'phone no'",
       "\xEF\xBB\xBFname,\"phone no\",note\r\n\"Li, \"\"Ming\"\"\",13912345678,\"a\r\nb\"\r\nshort\r\nx,18612345678,\r\n",
       "name,phone no,note" + header + "\"Li, \"\"Ming\"\"\",13912345678,\"a\r\nb\"" + jiangsu +
           "short,,,,,,,rejected,no column 2 in this row (it has 1 field)\n" +
           "x,18612345678,,未知,未知,未知,未知,not_found,\n",
       "pevro-lookup: stdin:4: row 3: 1 field where the header has 3: padded with empty fields\n"
       "pevro-lookup: stdin:4: row 3: no column 2 in this row (it has 1 field)\n",
       1},
      // --exact: the window's rule holds; LF line ends, no header
      {"--csv --exact", "13912345678\n+86 139 1234 5678\n\"139\"\"\"\n",
       "13912345678" + jiangsu + "+86 139 1234 5678,,,,,rejected,输入错误\n\"139\"\"\",,,,,rejected,输入错误\n",
       "pevro-lookup: stdin:2: row 2: +86 139 1234 5678: 输入错误\npevro-lookup: stdin:3: row 3: 139\": 输入错误\n", 1},
      // Without it a table reads numbers as --normalize does
      {"--csv", "13912345678\n+86 139 1234 5678\n", "13912345678" + jiangsu + "+86 139 1234 5678" + jiangsu, "", 0},
      {"--csv --normalize --column 2", "a,+86 139 1234 5678\nb,139\n",
       "a,+86 139 1234 5678" + jiangsu +
           "b,139,,,,,rejected,\"not a mobile number: not eleven digits once +86, 0086 or 86 is dropped\"\n",
       "pevro-lookup: stdin:2: row 2: 139: not a mobile number: not eleven digits once +86, 0086 or 86 is dropped\n",
       1},
      // GBK, as Excel writes it on a Chinese system: read as GB18030, written
      // as UTF-8; a number that does not decode is refused, and shown with
      // U+FFFD, as CSV has no escape for bytes
      {"--csv --header --column 2", gbk("姓名,手机\r\n张三,13912345678\r\n") + "x,139\x80\r\n",
       "姓名,手机" + header + "张三,13912345678" + jiangsu +
           "x,139\xEF\xBF\xBD,,,,,rejected,byte 0x80 (byte 4 of field 2) is neither UTF-8 nor GB18030\n",
       "pevro-lookup: stdin:3: row 3: 139\\x80: byte 0x80 (byte 4 of field 2) is neither UTF-8 nor GB18030\n", 1},
      // Only the number's field decides the row: another that does not
      // decode is answered around, with U+FFFD for its bytes
      {"--csv --encoding utf-8 --column 2", gbk("张三") + ",13912345678\n",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD,13912345678" + jiangsu,
       "pevro-lookup: stdin:1: row 1: field 1: not valid UTF-8 (--encoding gbk reads GBK and GB18030 text); the row is "
       "answered, those bytes written as U+FFFD\n", 0},
      // A file that mixes UTF-8 rows with GBK ones is read as GB18030 from
      // the first row on, and says so
      {"--csv --column 2", "李四,13912345678\n" + gbk("张三") + ",13912345678\n",
       "鏉庡洓,13912345678" + jiangsu + "张三,13912345678" + jiangsu,
       "pevro-lookup: stdin: line 1 is UTF-8 text and line 2 is not: every row is read as GB18030, so UTF-8 rows "
       "show other characters (--encoding utf-8 reads them as UTF-8 and refuses the others)\n",
       0},
      // Lines of tab-separated output are numbered the same way
      {"--normalize", "139-1234-5678\n\n", "139-1234-5678\t江苏\t南京\t025\t中国移动\n\tnot a mobile number: no digits\n",
       "pevro-lookup: stdin:2: : not a mobile number: no digits\n", 1},
      {"--csv --header --column nope", "a,b\n1,2\n", "",
       "pevro-lookup: stdin:1: the header has no column named \"nope\"; its columns are \"a\", \"b\"\n", 2},
  };
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  for (const Case& c : cases) {
    const CliRun run = run_cli(dir, c.args, c.input);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    EXPECT_EQ(run.status, c.status) << c.args;
  }
}

TEST(CliTest, UsageErrorsOfTheNewOptions) {
  TempDir dir;
  for (const char* args : {"--column 2", "--header", "--csv --column name", "--csv --json", "--csv --column 0",
                           "--encoding latin1", "--encoding", "--csv --header 13912345678", "--json=yes", "--threads 0",
                           "--threads x", "--threads", "--threads 99999", "--block-bytes 0", "--csv --no-header-output",
                           "--xlsx --header --no-header-output"}) {
    const CliRun run = run_cli(dir, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_TRUE(run.err.starts_with("pevro-lookup: ")) << args << ": " << run.err;
    EXPECT_EQ(run.out, "") << args;
  }
}

// An installed tree (bin/pevro-lookup, share/pevro/pevro.dat) works from any
// folder, the user's own data set ($XDG_DATA_HOME/pevro, else
// ~/.local/share/pevro) comes before it, and each earlier place in the
// search takes precedence over the later.
TEST(CliTest, FindsTheDataFileInSearchOrder) {
  TempDir prefix;
  for (const char* folder : {"bin", "share/pevro", "work", "xdg/pevro", "home/.local/share/pevro", "empty"})
    std::filesystem::create_directories(prefix.path() / folder);
  std::filesystem::copy_file(PEVRO_LOOKUP_EXE, prefix.path() / "bin/pevro-lookup");
  const auto data = [](const std::string& place) { return "1391234 1391234 " + place + " x 025 y\r\n"; };
  prefix.write("named.dat", data("named"));
  prefix.write("env.dat", data("env"));
  prefix.write("work/PEVRO.DAT", data("cwd"));
  prefix.write("xdg/pevro/Pevro.Dat", data("xdg"));
  prefix.write("home/.local/share/pevro/pevro.dat", data("home"));
  prefix.write("share/pevro/pevro.dat", data("installed"));
  const std::string root = prefix.path().string();

  struct Case {
    std::string setup;  // shell words run before the program
    std::string args;
    std::string province;
  };
  // Run in order: each case removes what gave the answer before it.
  const Case cases[] = {
      {"export PEVRO_DATA=../env.dat", "--data ../named.dat", "named"},
      {"export PEVRO_DATA=../env.dat", "", "env"},
      {"export PEVRO_DATA=", "", "cwd"},  // empty counts as unset
      {"rm PEVRO.DAT", "", "xdg"},
      {"unset XDG_DATA_HOME", "", "home"},
      {"export XDG_DATA_HOME=", "", "home"},
      {"export XDG_DATA_HOME=../xdg", "", "home"},  // relative: ignored, as the XDG rules say
      {"export XDG_DATA_HOME='" + root + "/empty'", "", "installed"},
      {"unset HOME XDG_DATA_HOME", "", "installed"},
  };
  const std::string exe = (prefix.path() / "bin/pevro-lookup").string();
  for (const Case& c : cases) {
    const std::string command = "cd '" + (prefix.path() / "work").string() + "' && unset PEVRO_DATA && export " +
                                "XDG_DATA_HOME='" + root + "/xdg' HOME='" + root + "/home' && " + c.setup +
                                " && '" + exe + "' " + c.args + " 13912345678 > ../out.txt";
    ASSERT_EQ(testing::run_shell(command).status, 0) << c.setup << " " << c.args;
    EXPECT_EQ(testing::read_file(prefix.path() / "out.txt"), "13912345678\t" + c.province + "\tx\t025\ty\n")
        << c.setup << " " << c.args;
  }

  // Nothing anywhere: the usual answer per query, and the places tried once.
  std::filesystem::remove(prefix.path() / "share/pevro/pevro.dat");
  const std::string command = "cd '" + (prefix.path() / "work").string() + "' && unset PEVRO_DATA && export " +
                              "XDG_DATA_HOME='" + root + "/empty' && '" + exe +
                              "' 13912345678 13912345678 > ../out.txt 2> ../err.txt";
  EXPECT_EQ(testing::run_shell(command).status, 4);
  EXPECT_EQ(testing::read_file(prefix.path() / "out.txt"), "13912345678\t数据文件丢失\n13912345678\t数据文件丢失\n");
  const std::string canonical = std::filesystem::canonical(prefix.path()).string();
  EXPECT_EQ(testing::read_file(prefix.path() / "err.txt"),
            "pevro-lookup: no data file; looked for:\n"
            "  pevro.dat in " + canonical + "/work (current folder, any case)\n"
            "  pevro.dat in " + root + "/empty/pevro (your own data set, $XDG_DATA_HOME/pevro)\n"
            "  pevro.dat in " + canonical + "/share/pevro (installed with the program)\n");

  // A file asked for by name is the only place looked at.
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  const CliRun named = run_cli(dir, "--data absent.dat 13912345678");
  EXPECT_EQ(named.out, "13912345678\t数据文件丢失\n");
  EXPECT_EQ(named.err, "pevro-lookup: no data file; looked for:\n  absent.dat (--data)\n");
}

// The batch index and the window's scan, on random files and random inputs,
// through the same printer.
std::string printed(cli::AnswerPrinter& printer, std::string_view input, const IndexedAnswer& answer) {
  std::string out, diagnostics;
  printer.print(input, answer, out, diagnostics);
  return out;
}

// The window's answer to `text`, as CSV's answer columns.
std::string window_csv_answer(const std::string& text, DataFileSystem& files) {
  FakeWindow window(text);
  try {
    switch (run_number_query(window, files)) {
      case QueryOutcome::kFound: {
        std::string columns;
        for (const std::string& field : window.result) {
          append_csv_field(columns, gbk_to_utf8(field));
          columns += ',';
        }
        return columns + "found,";
      }
      case QueryOutcome::kNotFound: return "未知,未知,未知,未知,not_found,";
      case QueryOutcome::kRejected: return ",,,,rejected,输入错误";
      case QueryOutcome::kDataFileMissing: return ",,,,missing_data,数据文件丢失";
    }
  } catch (const IoFailure& failure) {
    std::string reason;
    append_csv_field(reason, error_display_text(failure.what()));
    return ",,,,io_error," + reason;
  }
  return {};
}

// One CSV row through the reader and the answerer.
std::string csv_answer(cli::RowAnswerer& answerer, const std::string& csv, std::size_t column) {
  testing::MemorySource source(csv, 3);
  CsvReader reader(source);
  cli::TableRows records(reader, false);
  std::string out, diagnostics;
  while (answerer.answer_next(records, out, diagnostics, SIZE_MAX, column)) {
  }
  return out;
}

// Standard input's lines answered a block at a time (the short path for
// plain rows, the index asked ahead) give the output and messages of the
// same lines answered one by one, also when the block is left early each
// time the output reaches `flush_at` bytes. In CSV the query is in column 2
// and the one-by-one answers come through the CSV reader.
void expect_block_answers_as_line_answers(const IndexedLookup& batch, cli::Format format,
                                          const std::vector<std::string>& inputs, std::size_t flush_at,
                                          const std::string& file) {
  const bool csv = format == cli::Format::kCsv;
  const cli::RowSettings settings{.format = format,
                                  .encoding = csv ? std::optional(InputEncoding::kAuto) : std::nullopt};
  std::string block, expected_out, expected_diagnostics;
  cli::RowAnswerer one_by_one(batch, settings);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Other fields with text that CSV output must quote or check.
    const std::string first = i % 5 == 0 ? "名" : i % 7 == 0 ? "a\rb" : "r" + std::to_string(i);
    const std::string row = csv ? first + "," + inputs[i] + ",x" : inputs[i];
    block += row + (i % 3 == 1 ? "\r\n" : "\n");
  }
  if (csv) {
    testing::MemorySource source(block, 7);
    CsvReader reader(source);
    cli::TableRows records(reader, false);
    while (one_by_one.answer_next(records, expected_out, expected_diagnostics, SIZE_MAX, 1)) {
    }
  } else {
    cli::QueryRows queries(inputs, 1);
    while (one_by_one.answer_next(queries, expected_out, expected_diagnostics, SIZE_MAX)) {
    }
  }
  cli::RowAnswerer blocks(batch, settings);
  std::string out, diagnostics;
  cli::TextLines lines(block);
  for (std::size_t rows = 0; blocks.answer_next(lines, out, diagnostics, out.size() + flush_at, 1); rows = blocks.counts().rows) {
    ASSERT_GT(blocks.counts().rows, rows);  // each call takes a row at least
  }
  EXPECT_EQ(blocks.counts().rows, inputs.size());
  EXPECT_EQ(out, expected_out) << file;
  EXPECT_EQ(diagnostics, expected_diagnostics) << file;
  EXPECT_EQ(blocks.any_refused(), one_by_one.any_refused());
}

std::string csv_quoted(std::string_view field) {
  std::string out;
  append_csv_field(out, field);
  return out;
}

// The same number as people write it.
std::string written(const std::string& digits, int form) {
  const std::string a = digits.substr(0, 3), b = digits.substr(3, 4), c = digits.substr(7);
  switch (form) {
    case 0: return "+86 " + a + "-" + b + "-" + c;
    case 1: return "(" + a + ") " + b + " " + c;
    case 2: return "0086" + digits;
    case 3: return "86" + a + "." + b + "." + c;
    default: {
      std::string wide = "＋８６";  // full-width plus and digits
      for (const char d : digits) wide += std::string("\xEF\xBC") + static_cast<char>('\x90' + (d - '0'));
      return wide;
    }
  }
}


// A table for the threads to cut: a header, and rows of the numbers with
// quoted fields that hold line breaks, doubled quotes and delimiters, rows
// shorter and longer than the header, a stray quote, blank lines, CRLF.
std::string table_of(const std::vector<std::string>& numbers, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::string table = "id,phone,note\r\n";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string id = std::to_string(i);
    switch (kind(rng)) {
      case 0: table += id + "," + csv_quoted(numbers[i]) + ",\"two\nlines, \"\"quoted\"\"\"\n"; break;
      case 1: table += "\"a\r\n\n" + id + "\"," + numbers[i] + ",\"\n\"\r\n"; break;
      case 2: table += id + "," + numbers[i] + "\n"; break;
      case 3: table += id + "," + numbers[i] + ",x,y,z\n"; break;
      case 4: table += id + ",\"bad\"x," + numbers[i] + "\n"; break;
      case 5: table += "\n"; break;
      default: table += id + "," + numbers[i] + ",x" + (i % 2 ? "\r\n" : "\n"); break;
    }
  }
  return table;
}

// --threads N: the input cut into blocks (as small as one row, so block
// edges fall inside quoted fields and between CR and LF) and answered on
// several threads gives one thread's output, messages, summary and exit
// status, in every format.
void expect_threads_answer_as_one(const TempDir& dir, const std::vector<std::string>& lines, std::mt19937& rng) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i % 4 == 1 ? "\r\n" : "\n");
  dir.write("lines.txt", text + "1390005");  // the last line without its end
  dir.write("table.csv", table_of(lines, rng));
  std::string tsv_table = table_of(lines, rng);
  std::replace(tsv_table.begin(), tsv_table.end(), ',', '\t');
  dir.write("table.tsv", tsv_table);
  const std::string runs[] = {
      "-i lines.txt --summary",
      "-i lines.txt --json",
      "-i lines.txt --csv --normalize --summary",
      "-i table.csv --csv --column 2 --summary",
      "-i table.csv --csv --header --column phone --summary",
      "-i table.csv --csv --header --no-header-output --column 2",
      "-i table.tsv --tsv --header --column phone --encoding gbk --summary",
      "-i table.csv --xlsx --header --column 2 -o out.xlsx --summary",
  };
  for (const std::string& run : runs) {
    const CliRun one = run_cli(dir, run + " --threads 1");
    for (const char* many : {" --threads 3 --block-bytes 1", " --threads 2 --block-bytes 40", " --threads 4"}) {
      const CliRun threads = run_cli(dir, run + many);
      EXPECT_EQ(threads.out, one.out) << run << many;
      EXPECT_EQ(threads.err, one.err) << run << many;
      EXPECT_EQ(threads.status, one.status) << run << many;
    }
  }
  EXPECT_EQ(testing::workbook_xml_faults(dir.path() / "out.xlsx"), "");
}

TEST(CliTest, BatchAnswersEqualFreshScansOnRandomFiles) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> count(0, 8), low(1390000, 1390040), width(-2, 12), odd(0, 15);
  std::uniform_int_distribution<int> key(1389995, 1390055), tail(0, 9999), form(0, 4);
  const std::string inputs[] = {"13900051234", "1390010", "139001", "x1390010", "13900301234abc",
                                "13900401234", "00000001234567", "1390020", " 13900201234"};
  for (int round = 0; round < 300; ++round) {
    std::string file;
    for (int i = 0, n = count(rng); i < n; ++i) {
      const int lo = low(rng);
      file += std::to_string(lo) + " " + (odd(rng) == 0 ? "1O" : std::to_string(lo + width(rng))) + " P" +
              std::to_string(i) + " C " + (odd(rng) == 0 ? "" : "0 ") + "T\r\n";
    }
    TempDir dir;
    dir.write("pevro.dat", file);
    PosixDataFileSystem files(dir.path());
    const IndexedLookup batch(files);
    cli::AnswerPrinter printer(cli::Format::kJson, batch.places());
    cli::RowAnswerer csv(batch, {.format = cli::Format::kCsv, .normalize = false, .encoding = InputEncoding::kAuto});
    cli::RowAnswerer normalized(batch,
                                {.format = cli::Format::kCsv, .normalize = true, .encoding = InputEncoding::kAuto});
    for (const std::string& input : inputs) {
      FakeWindow window(input);
      IndexedAnswer expected;
      std::optional<IoFailure> failure;
      try {
        expected.outcome = run_number_query(window, files);
      } catch (const IoFailure& f) {
        failure = f;
        expected.failure = &*failure;
      }
      const IndexedAnswer got = batch.answer(input);
      ASSERT_EQ(got.failed(), expected.failed()) << input << "\n" << file;
      if (!got.failed()) {
        ASSERT_EQ(got.outcome, expected.outcome) << input << "\n" << file;
      }
      if (!got.failed() && got.outcome == QueryOutcome::kFound) {
        const RegionFields f = split_region_text(batch.index().region(got.region));
        EXPECT_EQ(window.result, (std::vector<std::string>{f.province, f.city, f.area_code, f.card_type}));
      } else {
        EXPECT_EQ(printed(printer, input, got), printed(printer, input, expected)) << input << "\n" << file;
      }

      // CSV: the number in the second column, quoted where CSV needs it.
      const std::string row = "id," + csv_quoted(input);
      EXPECT_EQ(csv_answer(csv, row + "\r\n", 1), row + "," + window_csv_answer(input, files) + "\n")
          << input << "\n" << file;
    }
    std::vector<std::string> lines(std::begin(inputs), std::end(inputs));
    for (int i = 0; i < 40; ++i) lines.push_back(std::to_string(key(rng)) + std::to_string(10000 + tail(rng)).substr(1));
    lines.push_back("21474836481");  // eight digits and more whose value wraps
    lines.push_back("");
    lines.push_back("1390005\r1234");
    lines.push_back("１3900051234");  // not ASCII
    lines.push_back("1390005123\t4");
    std::shuffle(lines.begin(), lines.end(), rng);
    for (const cli::Format format : {cli::Format::kTsv, cli::Format::kJson, cli::Format::kCsv}) {
      expect_block_answers_as_line_answers(batch, format, lines, round % 2 == 0 ? 1 : 1 << 20, file);
    }
    if (round % 50 == 0) expect_threads_answer_as_one(dir, lines, rng);

    // --normalize: a written number answers as the window answers its digits.
    for (int i = 0; i < 4; ++i) {
      const std::string digits = std::to_string(key(rng)) + std::to_string(10000 + tail(rng)).substr(1);
      const std::string row = csv_quoted(written(digits, form(rng)));
      EXPECT_EQ(csv_answer(normalized, row + "\n", 0), row + "," + window_csv_answer(digits, files) + "\n")
          << row << "\n" << file;
    }
  }
}

}  // namespace
}  // namespace pevro
