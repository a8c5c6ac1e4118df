// pevro-lookup on the tables people export from spreadsheets and ERP
// systems: numbers as spreadsheets write them, rows of any shape, the
// encodings those programs save in, the workbook written back, the summary,
// and what the run says once about its data file and its arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "child_process.h"
#include "csv_writer.h"
#include "data_file.h"
#include "fake_window.h"
#include "gbk_text.h"
#include "number_query.h"
#include "test_files.h"
#include "workbook_xml.h"
#include "xlsx_sink.h"

namespace pevro {
namespace {

using testing::gbk;
using testing::TempDir;

const std::string kData = gbk("1380013 1380013 北京 北京 010 中国移动\r\n"
                              "1391234 1391234 江苏 南京 025 中国移动\r\n"
                              "1700000 1700999 未知 未知 未知 中国联通\r\n");
const std::string kBeijing = "北京,北京,010,中国移动,found,";

testing::ChildRun lookup(const TempDir& dir, const std::vector<std::string>& args, std::string_view input = {}) {
  return testing::run_program(PEVRO_LOOKUP_EXE, args, {.dir = dir.path(), .input = input});
}

std::string csv_field(std::string_view text) {
  std::string out;
  append_csv_field(out, text);
  return out;
}

// Every written form, read the same way in every mode (a table, lines,
// NUMBER arguments, JSON): found, or refused with the reason; and by the
// window's rule under --exact.
TEST(CliTableTest, WrittenNumbersInEveryMode) {
  struct Form {
    std::string written;
    std::string reason;  // empty: found, 北京
  };
  const std::string wrong_length = "not a mobile number: not eleven digits once +86, 0086 or 86 is dropped";
  const Form forms[] = {
      {"13800138000", ""},
      {" 13800138000", ""},
      {"+8613800138000", ""},
      {"0086 138 0013 8000", ""},
      {"138-0013-8000", ""},
      {"(138) 0013 8000", ""},
      {"+86 138 0013 8000", ""},
      {"＋８６ １３８００１３８０００", ""},
      {"13800138000.0", ""},
      {"13800138000.00", ""},
      {"1380013800.0", "not a mobile number: a decimal number whose whole part is not eleven digits"},
      {"1.3800138000", "not a mobile number: a decimal number with a fraction (a float is never read as digits)"},
      {"138.0013.8000", ""},
      {"=\"13800138000\"", ""},
      {"'13800138000", ""},
      {"1.38001E+10", "not a mobile number: a spreadsheet wrote it in scientific form and dropped digits; format "
                      "the column as text and export it again"},
      {"1.3800138000E+10", ""},
      {"13800138000123", wrong_length},
      {"1380013", wrong_length},
      {"+1 202 555 0123", "not a mobile number: country code other than +86"},
      {"23800138000", "not a mobile number: eleven digits that do not start with 1"},
      {"13800l38000", "not a mobile number: holds a character other than digits, spaces, dashes, dots and "
                      "parentheses"},
  };
  TempDir dir;
  dir.write("pevro.dat", kData);
  std::vector<std::string> arguments;
  std::string table, lines, expected_table, expected_lines, expected_json, expected_exact, expected_exact_lines;
  for (const Form& form : forms) {
    table += csv_field(form.written) + "\n";
    lines += form.written + "\n";
    arguments.push_back(form.written);
    std::string json_text = form.written;
    for (std::size_t at = 0; (at = json_text.find('"', at)) != std::string::npos; at += 2) json_text.insert(at, "\\");
    const std::string json_input = "{\"input\":\"" + json_text + "\",";
    if (form.reason.empty()) {
      expected_table += csv_field(form.written) + "," + kBeijing + "\n";
      expected_lines += form.written + "\t北京\t北京\t010\t中国移动\n";
      expected_json += json_input + R"("outcome":"found","province":"北京","city":"北京","area_code":"010",)"
                                    R"("card_type":"中国移动"})" "\n";
    } else {
      expected_table += csv_field(form.written) + ",,,,,rejected," + csv_field(form.reason) + "\n";
      expected_lines += form.written + "\t" + form.reason + "\n";
      expected_json += json_input + R"("outcome":"rejected","message":")" + form.reason + "\"}\n";
    }
    // The window's own answer, in the lines' and a table's columns.
    testing::FakeWindow window(form.written);
    PosixDataFileSystem files(dir.path());
    std::string place = "\t输入错误", columns = ",,,,rejected,输入错误";
    switch (run_number_query(window, files)) {
      case QueryOutcome::kFound:
        place.clear();
        columns.clear();
        for (const std::string& field : window.result) {
          place += "\t" + gbk_to_utf8(field);
          columns += gbk_to_utf8(field) + ",";
        }
        columns += "found,";
        break;
      case QueryOutcome::kNotFound:
        place = "\t未知\t未知\t未知\t未知";
        columns = "未知,未知,未知,未知,not_found,";
        break;
      default:
        break;
    }
    expected_exact_lines += form.written + place + "\n";
    expected_exact += csv_field(form.written) + "," + columns + "\n";
  }
  EXPECT_EQ(lookup(dir, {"--csv"}, table).out, expected_table);
  EXPECT_EQ(lookup(dir, {}, lines).out, expected_lines);
  EXPECT_EQ(lookup(dir, {"--normalize"}, lines).out, expected_lines);  // as old scripts ask for it
  EXPECT_EQ(lookup(dir, {"--json"}, lines).out, expected_json);
  std::vector<std::string> with_arguments = {"--"};
  with_arguments.insert(with_arguments.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(lookup(dir, with_arguments).out, expected_lines);
  EXPECT_EQ(lookup(dir, {"--exact"}, lines).out, expected_exact_lines);
  EXPECT_EQ(lookup(dir, {"--csv", "--exact"}, table).out, expected_exact);
  // The window's rule is what --exact is for: 1380013 and 13800138000123
  // are 北京 there, and +8613800138000 is not found.
  EXPECT_NE(expected_exact_lines.find("\n1380013\t北京"), std::string::npos);
  EXPECT_NE(expected_exact_lines.find("\n+8613800138000\t未知"), std::string::npos);
}

// The answer's columns stand where the header (or the first row) ends,
// whatever each row's own number of fields.
TEST(CliTableTest, AnswersStayUnderTheirNamesWhateverTheRowShape) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
  };
  const std::string names = "province,city,area_code,card_type,outcome,reason";
  const Case cases[] = {
      {{"--csv", "--header", "--column", "2"},
       "id,phone,note\n1,13800138000,a\n2,13800138000\n3,13800138000,b,c,d\n",
       "id,phone,note," + names + "\n1,13800138000,a," + kBeijing + "\n2,13800138000,," + kBeijing +
           "\n3,13800138000,b," + kBeijing + ",c,d\n",
       "pevro-lookup: stdin:3: row 3: 2 fields where the header has 3: padded with empty fields\n"
       "pevro-lookup: stdin:4: row 4: 5 fields where the header has 3: the 2 past them follow the answer's columns\n",
       0},
      {{"--csv", "--column", "2"}, "1,13800138000\n2,13800138000,x\n3\n",
       "1,13800138000," + kBeijing + "\n2,13800138000," + kBeijing + ",x\n3,,,,,,rejected,no column 2 in this row (it has 1 field)\n",
       "pevro-lookup: stdin:2: row 2: 3 fields where the table has 2: the 1 past them follow the answer's columns\n"
       "pevro-lookup: stdin:3: row 3: 1 field where the table has 2: padded with empty fields\n"
       "pevro-lookup: stdin:3: row 3: no column 2 in this row (it has 1 field)\n",
       1},
      // Without a header the column's number sets the width when the first row is shorter.
      {{"--csv", "--column", "3"}, "a,b\nc,d,13800138000\n",
       "a,b,,,,,,rejected,no column 3 in this row (it has 2 fields)\nc,d,13800138000," + kBeijing + "\n",
       "pevro-lookup: stdin:1: row 1: 2 fields where the table has 3: padded with empty fields\n"
       "pevro-lookup: stdin:1: row 1: no column 3 in this row (it has 2 fields)\n",
       1},
      // A quoted line break: the row is the spreadsheet's row 2, its line 2.
      {{"--csv", "--header", "--column", " PHONE "}, "name,Phone\n\"Li\nMing\"\n3,13800138000\n",
       "name,Phone," + names + "\n\"Li\nMing\",,,,,,rejected,no column 2 in this row (it has 1 field)\n3,13800138000," +
           kBeijing + "\n",
       "pevro-lookup: stdin:2: row 2: 1 field where the header has 2: padded with empty fields\n"
       "pevro-lookup: stdin:2: row 2: no column 2 in this row (it has 1 field)\n",
       1},
      {{"--tsv", "--header", "--column", "phone"}, "id\tphone\n1\t13800138000\textra\n",
       "id\tphone\tprovince\tcity\tarea_code\tcard_type\toutcome\treason\n1\t13800138000\t北京\t北京\t010\t中国移动\tfound\t\textra\n",
       "pevro-lookup: stdin:2: row 2: 3 fields where the header has 2: the 1 past them follow the answer's columns\n", 0},
      {{"--delimiter", ";", "--column", "2"}, "a;13800138000\n", "a;13800138000;北京;北京;010;中国移动;found;\n", "", 0},
      {{"--csv", "--header", "--column", "4"}, "a,b\n1,2\n", "", "pevro-lookup: stdin:1: --column 4 is past the header's 2 columns\n", 2},
      {{"--csv", "--header", "--column", "phone"}, "id\tphone\n1\t13800138000\n", "",
       "pevro-lookup: stdin:1: the header has no column named \"phone\"; its columns are \"id\\tphone\"; the header "
       "holds tabs, but its rows are split at commas: --tsv splits them at tabs\n",
       2},
  };
  TempDir dir;
  dir.write("pevro.dat", kData);
  for (const Case& c : cases) {
    const testing::ChildRun run = lookup(dir, c.args, c.input);
    EXPECT_EQ(run.out, c.out) << c.input;
    EXPECT_EQ(run.err, c.err) << c.input;
    EXPECT_EQ(run.status, c.status) << c.input;
  }
}

// A WPS or Excel export with a title above its header (GBK, CR LF): refused
// with the line that holds the name and the way past the title, answered
// with --skip-rows, the output starting with the header and the messages
// giving the spreadsheet's row numbers; a quoted title spanning lines is
// one row.
TEST(CliTableTest, TitleRowsAboveTheHeader) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  const std::string body = gbk("姓名,手机,备注\r\n张三,13800138000,好\r\n李四,139,\r\n");
  dir.write("title.csv", gbk("2026年12月客户名单,,\r\n") + body);
  dir.write("two.csv", gbk("\"客户名单\r\n2026年12月\"\r\n\r\n") + body);
  const std::string header = "姓名,手机,备注,province,city,area_code,card_type,outcome,reason\n";
  const std::string rows = "张三,13800138000,好," + kBeijing + "\n李四,139,,,,,,rejected,\"not a mobile number: not "
                           "eleven digits once +86, 0086 or 86 is dropped\"\n";
  const std::string refusal = ": 139: not a mobile number: not eleven digits once +86, 0086 or 86 is dropped\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{"-i", "title.csv", "--header", "--column", "手机"},
       "",
       "pevro-lookup: title.csv:1: the header has no column named \"手机\"; its columns are \"2026年12月客户名单\", "
       "\"\", \"\"; line 2 holds it: --skip-rows 1 makes that row the header\n",
       2},
      {{"-i", "title.csv", "--skip-rows", "1", "--header", "--column", "手机"}, header + rows,
       "pevro-lookup: title.csv:4: row 4" + refusal, 1},
      {{"-i", "two.csv", "--skip-rows", "1", "--header", "--column", "手机"},
       "",
       "pevro-lookup: two.csv:3: the header has no column named \"手机\"; its columns are \"\"; line 4 holds it: "
       "--skip-rows 2 makes that row the header\n",
       2},
      {{"-i", "two.csv", "--skip-rows", "2", "--header", "--column", "手机"}, header + rows,
       "pevro-lookup: two.csv:6: row 5" + refusal, 1},
      // Without a header the rows after the title are the table's.
      {{"-i", "title.csv", "--skip-rows", "2", "--column", "2"}, rows, "pevro-lookup: title.csv:4: row 4" + refusal, 1},
      {{"-i", "title.csv", "--skip-rows", "9", "--header"}, "", "", 0},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"1", "3"}) {
      std::vector<std::string> args = {"--csv", "--threads", threads, "--block-bytes", "16"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const testing::ChildRun run = lookup(dir, args);
      EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(args);
      EXPECT_EQ(run.err, c.err) << ::testing::PrintToString(args);
      EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(args);
    }
  }
  EXPECT_EQ(lookup(dir, {"--skip-rows", "1"}, "13800138000\n").status, 2);  // lines have no title rows
}

// Each export as its program saves it, decided before the first row.
TEST(CliTableTest, EncodingsAreDecidedBeforeTheFirstRow) {
  std::string ascii_megabyte;
  while (ascii_megabyte.size() <= (1 << 20)) ascii_megabyte += "0,13800138000\n";
  std::string ascii_answers;
  for (std::size_t i = 0; i < ascii_megabyte.size() / 14; ++i) ascii_answers += "0,13800138000," + kBeijing + "\n";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;  // beside the summary's first line
    std::string encoding;
    int status;
  };
  const Case cases[] = {
      {"utf-8", {"--csv", "--column", "2"}, "张三,13800138000\n", "张三,13800138000," + kBeijing + "\n", "", "UTF-8", 0},
      // 录 in GBK is also valid UTF-8 (¼), but the row after it is GBK only:
      // both are read as GBK.
      {"gbk from a later row",
       {"--csv", "--column", "2"},
       gbk("录,13800138000\r\n张三,13800138000\r\n"),
       "录,13800138000," + kBeijing + "\n张三,13800138000," + kBeijing + "\n",
       "pevro-lookup: stdin: line 1 is UTF-8 text and line 2 is not: every row is read as GB18030, so UTF-8 rows "
       "show other characters (--encoding utf-8 reads them as UTF-8 and refuses the others)\n",
       "GB18030", 0},
      // Past the first megabyte the first row that is not ASCII decides.
      {"gbk after a megabyte of ascii",
       {"--csv", "--column", "2"},
       ascii_megabyte + gbk("张三,13800138000\n"),
       ascii_answers + "张三,13800138000," + kBeijing + "\n",
       "", "GB18030", 0},
      // Excel's "Unicode text": UTF-16 LE with a BOM, tab-separated.
      {"utf-16 from excel",
       {"--tsv", "--header", "--column", "手机"},
       testing::utf16(u"姓名\t手机\r\n张三\t13800138000\r\n"),
       "姓名\t手机\tprovince\tcity\tarea_code\tcard_type\toutcome\treason\n张三\t13800138000\t北京\t北京\t010\t中国移动\tfound\t\n",
       "", "UTF-16LE", 0},
      {"a forced encoding that does not fit",
       {"--csv", "--encoding", "utf-8", "--column", "2"},
       gbk("张三") + ",13800138000\n",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD,13800138000," + kBeijing + "\n",
       "pevro-lookup: stdin:1: row 1: field 1: not valid UTF-8 (--encoding gbk reads GBK and GB18030 text); the row is "
       "answered, those bytes written as U+FFFD\n",
       "UTF-8 (--encoding)", 0},
      {"a workbook",
       {"--csv"},
       std::string("PK\x03\x04\x14\0\x06\0", 8),
       "",
       "pevro-lookup: stdin is a ZIP file, such as an .xlsx workbook, not text: make CSV of it first, e.g. xlsx2csv "
       "FILE.xlsx > FILE.csv (Debian package xlsx2csv)\n",
       "", 2},
  };
  TempDir dir;
  dir.write("pevro.dat", kData);
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--summary");
    const testing::ChildRun run = lookup(dir, args, c.input);
    EXPECT_TRUE(run.out == c.out) << c.name << ": " << run.out.substr(0, 300);
    EXPECT_EQ(run.status, c.status) << c.name;
    const std::size_t summary = run.err.find("pevro-lookup: summary of ");
    EXPECT_EQ(run.err.substr(0, summary), c.err) << c.name;
    if (!c.encoding.empty()) {
      EXPECT_NE(run.err.find("(encoding " + c.encoding + ")\n"), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

// A workbook read by a real reader, python3-openpyxl: every cell text, the
// header bold and frozen, the rows as the table's.
std::string read_workbook(const std::filesystem::path& path) {
  // Debian's python3, where python3-openpyxl is installed.
  const std::string script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print(sheet.title, sheet.freeze_panes, sheet['A1'].font.b, sheet['A2'].font.b)
    for row in sheet.iter_rows():
        print(json.dumps([[c.value, c.data_type] for c in row if c.value is not None], ensure_ascii=False))
)";
  const testing::ChildRun run = testing::run_program("/usr/bin/python3", {"-c", script, path.string()});
  EXPECT_EQ(run.status, 0) << run.err << " (is python3-openpyxl installed? scripts/setup.sh lists it)";
  EXPECT_EQ(testing::workbook_xml_faults(path), "");
  return run.out;
}

// Every file holds valid UTF-8 by a strict reader (Python's), and every
// workbook opens: what a spreadsheet or pandas meets reading the output.
void expect_strict_utf8(const TempDir& dir, const std::vector<std::string>& texts,
                        const std::vector<std::string>& workbooks) {
  std::string files;
  for (const std::string& name : texts) files += " " + (dir.path() / name).string();
  const std::string script = R"(
import sys
for name in sys.argv[1:]:
    try:
        open(name, encoding='utf-8', errors='strict').read()
    except UnicodeDecodeError as e:
        print(name, e)
)";
  std::vector<std::string> args = {"-c", script};
  for (const std::string& name : texts) args.push_back((dir.path() / name).string());
  const testing::ChildRun run = testing::run_program("/usr/bin/python3", args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  for (const std::string& name : workbooks) read_workbook(dir.path() / name);
}

// Only the number's field decides a row: a field elsewhere that does not
// decode is written as valid UTF-8 (U+FFFD in CSV, \xHH in a workbook), the
// row answered, named once and counted; a number that does not decode is
// refused. The rows lie near block edges under --threads too.
TEST(CliTableTest, OnlyTheNumbersFieldDecidesARow) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  const std::string input = gbk("姓名,手机,备注\r\n张三,13800138000,好\r\n") + "\xFF,13800138000,x\r\n" + gbk("李四") +
                            ",1380013800\x80,y\r\n";
  dir.write("bad.csv", input);
  std::string tsv = input;
  std::replace(tsv.begin(), tsv.end(), ',', '\t');
  dir.write("bad.tsv", tsv);
  const std::string names = "province,city,area_code,card_type,outcome,reason";
  const std::string refusal = "byte 0x80 (byte 11 of field 2) is neither UTF-8 nor GB18030";
  const std::string messages =
      "pevro-lookup: bad.csv:3: row 3: field 1: neither UTF-8 nor GB18030; the row is answered, those bytes written "
      "as U+FFFD\n"
      "pevro-lookup: bad.csv:4: row 4: 1380013800\\x80: " + refusal + "\n";
  const testing::ChildRun csv = lookup(dir, {"--csv", "--header", "--column", "手机", "-i", "bad.csv", "-o", "out.csv",
                                             "--summary"});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(testing::read_file(dir.path() / "out.csv"),
            "姓名,手机,备注," + names + "\n张三,13800138000,好," + kBeijing + "\n\xEF\xBF\xBD,13800138000,x," + kBeijing +
                "\n李四,1380013800\xEF\xBF\xBD,y,,,,,rejected," + refusal + "\n");
  EXPECT_TRUE(csv.err.starts_with(messages)) << csv.err;
  EXPECT_NE(csv.err.find("\n           1  cells with undecodable bytes\n"), std::string::npos) << csv.err;

  const testing::ChildRun tab = lookup(dir, {"--tsv", "--header", "--column", "2", "-i", "bad.tsv", "-o", "out.tsv"});
  EXPECT_EQ(tab.status, 1);
  std::string tab_out = testing::read_file(dir.path() / "out.tsv");
  std::replace(tab_out.begin(), tab_out.end(), '\t', ',');
  EXPECT_EQ(tab_out, testing::read_file(dir.path() / "out.csv"));

  const testing::ChildRun book = lookup(dir, {"--xlsx", "--header", "--column", "2", "-i", "bad.csv", "-o", "out.xlsx"});
  EXPECT_EQ(book.status, 1);
  EXPECT_NE(book.err.find("row 3: field 1: neither UTF-8 nor GB18030; the row is answered, those bytes written as "
                          "\\xHH\n"), std::string::npos) << book.err;
  const std::string cells = read_workbook(dir.path() / "out.xlsx");
  EXPECT_NE(cells.find("[[\"\\\\xFF\", \"s\"], [\"13800138000\", \"s\"], [\"x\", \"s\"], [\"北京\", \"s\"]"),
            std::string::npos) << cells;
  EXPECT_NE(cells.find("[\"1380013800\\\\x80\", \"s\"]"), std::string::npos) << cells;

  // Many such rows, cut into blocks of a few bytes on threads: one thread's
  // output and messages.
  std::string many = gbk("姓名,手机,备注\r\n");
  for (int i = 0; i < 200; ++i) {
    const std::string name = i % 3 == 0 ? "\xFF" + std::to_string(i) : gbk("王") + std::to_string(i);
    const std::string phone = i % 7 == 0 ? "1380013800\x80" : "13800138000";
    many += name + "," + phone + "," + (i % 5 == 0 ? "\x81" : "ok") + "\r\n";
  }
  dir.write("many.csv", many);
  for (const std::string mode : {"--csv", "--xlsx"}) {
    const std::vector<std::string> args = {mode, "--header", "--column", "2", "-i", "many.csv", "--summary"};
    std::vector<std::string> one = args;
    one.insert(one.end(), {"--threads", "1", "-o", "one." + mode.substr(2)});
    const testing::ChildRun alone = lookup(dir, one);
    for (const char* block : {"1", "40"}) {
      std::vector<std::string> threaded = args;
      threaded.insert(threaded.end(), {"--threads", "3", "--block-bytes", block, "-o", "threads." + mode.substr(2)});
      const testing::ChildRun run = lookup(dir, threaded);
      EXPECT_EQ(run.err, alone.err) << mode << " " << block;
      EXPECT_EQ(run.status, alone.status);
      if (mode == "--csv") {
        EXPECT_EQ(testing::read_file(dir.path() / "threads.csv"), testing::read_file(dir.path() / "one.csv"));
      }
    }
  }
  expect_strict_utf8(dir, {"out.csv", "out.tsv", "one.csv", "threads.csv"}, {"one.xlsx", "threads.xlsx"});
}

// Random bytes in every mode, on one thread and on several: every output
// a strict reader takes as UTF-8, every workbook opens.
TEST(CliTableTest, EveryOutputIsUtf8WhateverTheInput) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  std::mt19937 rng(26);
  const std::string alphabet = std::string("0123456789,,,\t\"\r\n\n+ ") + "\x80\xA1\xB1\xFF\xC3\xE4\xED\xF0" +
                               gbk("北京张") + "\xEF\xBB\xBF";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
  const std::vector<std::string> modes[] = {{}, {"--json"}, {"--exact"}, {"--csv"}, {"--tsv", "--column", "2"},
                                            {"--csv", "--header"}, {"--xlsx"}};
  std::vector<std::string> texts, workbooks;
  for (int round = 0; round < 8; ++round) {
    std::string input;
    for (int i = 0; i < 3000; ++i) {
      input += kind(rng) == 0 ? static_cast<char>(byte(rng)) : alphabet[pick(rng)];
    }
    const std::string in = "in" + std::to_string(round);
    dir.write(in, input);
    for (std::size_t m = 0; m < std::size(modes); ++m) {
      for (const char* threads : {"1", "3"}) {
        const bool book = !modes[m].empty() && modes[m][0] == "--xlsx";
        const std::string out = in + "." + std::to_string(m) + "." + threads + (book ? ".xlsx" : ".txt");
        std::vector<std::string> args = modes[m];
        args.insert(args.end(), {"-i", in, "-o", out, "--threads", threads, "--block-bytes", "64"});
        const testing::ChildRun run = lookup(dir, args);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << " " << run.err;
        (book ? workbooks : texts).push_back(out);
      }
    }
  }
  expect_strict_utf8(dir, texts, workbooks);
}

TEST(CliTableTest, WorkbookReadsBackAsText) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  const std::string input = "姓名,手机,区号\n张三,13800138000,010\n李四,17000001234,x,extra\n" + gbk("王") +
                            ",1,\x01\n";
  const testing::ChildRun run =
      lookup(dir, {"--xlsx", "--header", "--column", "2", "--encoding", "utf-8", "-o", "out.xlsx"}, input);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  auto cell = [](const std::string& text) { return "[\"" + text + "\", \"s\"]"; };
  EXPECT_EQ(read_workbook(dir.path() / "out.xlsx"),
            "Sheet1 A2 True False\n"
            "[" + cell("姓名") + ", " + cell("手机") + ", " + cell("区号") + ", " + cell("province") + ", " +
                cell("city") + ", " + cell("area_code") + ", " + cell("card_type") + ", " + cell("outcome") + ", " +
                cell("reason") + "]\n"
            "[" + cell("张三") + ", " + cell("13800138000") + ", " + cell("010") + ", " + cell("北京") + ", " +
                cell("北京") + ", " + cell("010") + ", " + cell("中国移动") + ", " + cell("found") + "]\n"
            "[" + cell("李四") + ", " + cell("17000001234") + ", " + cell("x") + ", " + cell("未知") + ", " +
                cell("未知") + ", " + cell("未知") + ", " + cell("中国联通") + ", " + cell("found") + ", " +
                cell("extra") + "]\n"
            // A field that does not decode keeps its bytes, and a control
            // byte is seen: both as \xHH; the row is answered all the same.
            "[" + cell("\\\\xCD\\\\xF5") + ", " + cell("1") + ", " + cell("\\\\x01") + ", " + cell("rejected") +
                ", " + cell("not a mobile number: not eleven digits once +86, 0086 or 86 is dropped") + "]\n");

  // Characters a sheet's XML cannot hold, or holds but tells readers not to
  // use, are shown as the bytes they are, as control bytes are.
  ASSERT_EQ(lookup(dir, {"--xlsx", "-o", "odd.xlsx"}, "a\n\xEF\xBF\xBE\nb\xEF\xBF\xBF\xEF\xB7\x90\n\x1B\n").status, 1);
  const std::string odd = read_workbook(dir.path() / "odd.xlsx");
  for (const char* shown : {"\\\\xEF\\\\xBF\\\\xBE", "b\\\\xEF\\\\xBF\\\\xBF\\\\xEF\\\\xB7\\\\x90",
                            "\\\\x1B"})
    EXPECT_NE(odd.find(shown), std::string::npos) << shown << " in " << odd;

  // Without a header the workbook still has one, naming the columns.
  ASSERT_EQ(lookup(dir, {"--xlsx", "-o", "plain.xlsx"}, "13800138000\n").status, 0);
  const std::string plain = read_workbook(dir.path() / "plain.xlsx");
  EXPECT_TRUE(plain.starts_with("Sheet1 A2 True False\n[" + cell("column 1") + ", " + cell("province") + ", "))
      << plain;
}

// UTF-16 as pandas' to_csv(encoding='utf-16') writes it, comma-separated,
// and as Excel saves "Unicode text", tab-separated: the separator named on
// the command line is the one used, and --xlsx, which names none, takes the
// one the first line shows.
TEST(CliTableTest, Utf16TablesAreSplitWhereTheCommandLineSays) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  const std::string pandas = R"(
import sys, pandas
pandas.DataFrame({'name': ['张三'], 'phone': ['13800138000']}).to_csv(sys.argv[1], encoding='utf-16', index=False)
)";
  const testing::ChildRun wrote =
      testing::run_program("/usr/bin/python3", {"-c", pandas, (dir.path() / "pandas.csv").string()});
  ASSERT_EQ(wrote.status, 0) << wrote.err << " (is python3-pandas installed? scripts/setup.sh lists it)";
  ASSERT_EQ(testing::read_file(dir.path() / "pandas.csv"), testing::utf16(u"name,phone\n张三,13800138000\n"));
  dir.write("excel.txt", testing::utf16(u"name\tphone\r\n张三\t13800138000\r\n"));
  const std::string names = "province,city,area_code,card_type,outcome,reason";
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {{"--csv", "--header", "--column", "phone", "-i", "pandas.csv"},
       "name,phone," + names + "\n张三,13800138000," + kBeijing + "\n", "", 0},
      {{"--tsv", "--header", "--column", "phone", "-i", "excel.txt"},
       "name\tphone\tprovince\tcity\tarea_code\tcard_type\toutcome\treason\n张三\t13800138000\t北京\t北京\t010\t中国移动\t"
       "found\t\n",
       "", 0},
      // What the user named wins, and the hint names the other option.
      {{"--csv", "--header", "--column", "phone", "-i", "excel.txt"}, "",
       "pevro-lookup: excel.txt:1: the header has no column named \"phone\"; its columns are \"name\\tphone\"; the "
       "header holds tabs, but its rows are split at commas: --tsv splits them at tabs\n",
       2},
      {{"--tsv", "--header", "--column", "phone", "-i", "pandas.csv"}, "",
       "pevro-lookup: pandas.csv:1: the header has no column named \"phone\"; its columns are \"name,phone\"; the "
       "header holds commas, but its rows are split at tabs: --csv with no --tsv or --delimiter splits them at "
       "commas\n",
       2},
      {{"--csv", "--delimiter", ";", "--header", "--column", "phone", "-i", "pandas.csv"}, "",
       "pevro-lookup: pandas.csv:1: the header has no column named \"phone\"; its columns are \"name,phone\"; the "
       "header holds commas, but its rows are split at semicolons: --csv with no --tsv or --delimiter splits them "
       "at commas\n",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const testing::ChildRun run = lookup(dir, c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
  for (const char* input : {"pandas.csv", "excel.txt"}) {
    SCOPED_TRACE(input);
    const std::string book = std::string(input) + ".xlsx";
    ASSERT_EQ(lookup(dir, {"--xlsx", "--header", "--column", "phone", "-i", input, "-o", book}).status, 0);
    const std::string cells = read_workbook(dir.path() / book);
    EXPECT_NE(cells.find("[[\"张三\", \"s\"], [\"13800138000\", \"s\"], [\"北京\", \"s\"]"), std::string::npos)
        << cells;
  }
}

// Past a sheet's last row the rows go on in a new sheet under the header;
// Excel's 1,048,576 rows are made a few here.
TEST(CliTableTest, SheetsGoOnUnderTheHeaderAgain) {
  TempDir dir;
  std::string diagnostics;
  const std::filesystem::path path = dir.path() / "rows.xlsx";
  {
    cli::XlsxSink sink(path.string(), dir.path().string(), ',', "rows.xlsx", diagnostics, 3);
    sink.write_block("name,n\na,1\nb,2\n");
    sink.write_block("c,3\n");
    sink.close();
  }
  EXPECT_EQ(diagnostics, "pevro-lookup: rows.xlsx: sheet 1 is full with its 3 rows; the rows go on in sheet 2, under "
                         "the header again\n");
  EXPECT_EQ(read_workbook(path),
            "Sheet1 A2 True False\n"
            "[[\"name\", \"s\"], [\"n\", \"s\"]]\n[[\"a\", \"s\"], [\"1\", \"s\"]]\n[[\"b\", \"s\"], [\"2\", \"s\"]]\n"
            "Sheet2 A2 True False\n"
            "[[\"name\", \"s\"], [\"n\", \"s\"]]\n[[\"c\", \"s\"], [\"3\", \"s\"]]\n");
}

TEST(CliTableTest, SummaryCountsTheRun) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  const std::string input = "id,phone\n1,13800138000\n2,13912345678\n3,17000001234\n4,18600000000\n5,1.38E+10\n"
                            "6,139\n7,138001380001\n8\n";
  const testing::ChildRun run =
      lookup(dir, {"--csv", "--header", "--column", "phone", "--summary", "--summary-json", "summary.json"}, input);
  EXPECT_EQ(run.status, 1);
  const std::string text = run.err.substr(run.err.find("pevro-lookup: summary"));
  EXPECT_EQ(text,
            "pevro-lookup: summary of 8 rows read (encoding UTF-8)\n"
            "  data file ./pevro.dat: 3 records, 1002 of the 1,000,000 mobile prefixes\n"
            "           2  found with a place\n"
            "           1  found with a card type only\n"
            "           1  not found\n"
            "           4  refused\n"
            "           2    not a mobile number: not eleven digits once +86, 0086 or 86 is dropped\n"
            "           1    not a mobile number: a spreadsheet wrote it in scientific form and dropped digits; "
            "format the column as text and export it again\n"
            "           1    the row ends before the number's column\n"
            "           0  without data (missing_data)\n"
            "           0  met a read error of the data file (io_error)\n"
            "           1  irregular rows (1 short, 0 long)\n"
            "           0  cells with undecodable bytes\n"
            "  found by province:\n"
            "           1    北京\n"
            "           1    未知\n"
            "           1    江苏\n"
            "  found by card type:\n"
            "           2    中国移动\n"
            "           1    中国联通\n");
  EXPECT_EQ(testing::read_file(dir.path() / "summary.json"),
            "{\"rows\":8,\"found_with_place\":2,\"found_card_type_only\":1,\"not_found\":1,\"refused\":{\"total\":4,"
            "\"by_reason\":{\"not a mobile number: not eleven digits once +86, 0086 or 86 is dropped\":2,"
            "\"not a mobile number: a spreadsheet wrote it in scientific form and dropped digits; format the column "
            "as text and export it again\":1,\"the row ends before the number's column\":1}},\"missing_data\":0,"
            "\"io_error\":0,\"irregular_rows\":{\"short\":1,\"long\":0},\"cells_with_undecodable_bytes\":0,\"encoding\":\"UTF-8\",\"data_file\":{\"path\":\"./pevro.dat\",\"records\":3,\"prefixes\":1002},\"by_province\":{"
            "\"北京\":1,\"未知\":1,\"江苏\":1},\"by_card_type\":{\"中国移动\":2,\"中国联通\":1}}\n");
}

// A file refused throughout names its first thousand rows and counts the
// rest; a column that holds no numbers is said once, with the column that
// does; --quiet says nothing about rows. On one thread and on several.
TEST(CliTableTest, MessagesAreCappedAndHintAtTheColumn) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  std::string short_numbers, names = "姓名,手机,备注\n", notes = "姓名,备注\n", few = "姓名,手机\n";
  for (int i = 0; i < 1500; ++i) short_numbers += "139\n";
  for (int i = 0; i < 1200; ++i) names += "张" + std::to_string(i) + ",13800138000,x\n";
  for (int i = 0; i < 30; ++i) notes += "张" + std::to_string(i) + ",x\n";
  for (int i = 0; i < 19; ++i) few += "张,13800138000\n";
  dir.write("short.txt", short_numbers);
  dir.write("names.csv", names);
  dir.write("notes.csv", notes);
  dir.write("few.csv", few);
  const std::string reason = ": 139: not a mobile number: not eleven digits once +86, 0086 or 86 is dropped\n";
  struct Case {
    std::vector<std::string> args;
    std::string first_line;  // of standard error
    std::string last_lines;  // standard error's end
    std::size_t lines;
  };
  const Case cases[] = {
      {{"-i", "short.txt"}, "pevro-lookup: short.txt:1" + reason,
       "pevro-lookup: short.txt:1000" + reason + "pevro-lookup: 1000 of the first 1000 lines hold no number\n"
       "pevro-lookup: 500 more lines about rows are left out after the first 1000 (--summary counts every row by its "
       "reason; --quiet leaves out all)\n",
       1002},
      {{"-i", "short.txt", "--quiet"}, "", "", 0},
      {{"--csv", "--header", "--column", "姓名", "-i", "names.csv"},
       "pevro-lookup: names.csv:2: row 2: 张0: not a mobile number: holds a character other than digits, spaces, "
       "dashes, dots and parentheses\n",
       "pevro-lookup: 1000 of the first 1000 rows hold no number in column 1 (\"姓名\"); column 2 (\"手机\") looks "
       "like phone numbers: --column 2\n"
       "pevro-lookup: 200 more lines about rows are left out after the first 1000 (--summary counts every row by its "
       "reason; --quiet leaves out all)\n",
       1002},
      {{"--csv", "--header", "--column", "1", "-i", "notes.csv"}, "",
       "pevro-lookup: 30 of the first 30 rows hold no number in column 1 (\"姓名\"); no other column looks like "
       "phone numbers either\n",
       31},
      {{"--csv", "--header", "--column", "1", "-i", "few.csv"}, "", "", 19},  // too few rows to say
      {{"--csv", "--header", "--column", "1", "-i", "names.csv", "--quiet"}, "", "", 0},
  };
  for (const Case& c : cases) {
    std::string one_err;
    for (const char* threads : {"1", "3"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--threads", threads, "--block-bytes", "64"});
      const testing::ChildRun run = lookup(dir, args);
      SCOPED_TRACE(::testing::PrintToString(args));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(static_cast<std::size_t>(std::count(run.err.begin(), run.err.end(), '\n')), c.lines);
      EXPECT_TRUE(run.err.starts_with(c.first_line)) << run.err.substr(0, 300);
      EXPECT_TRUE(run.err.ends_with(c.last_lines)) << run.err.substr(run.err.size() - std::min<std::size_t>(run.err.size(), 400));
      if (one_err.empty()) one_err = run.err;
      EXPECT_EQ(run.err, one_err);
    }
  }
}

// What is wrong with the data file is said once, before the rows, with the
// way to set it right; the rows still get their outcomes.
TEST(CliTableTest, DataFileTroublesAreSaidOnce) {
  TempDir dir;
  dir.write("utf8.dat", "1380013 1380013 北京 北京 010 中国移动\r\n");
  std::string phone_dat = "1702" + std::string("\x10\0\0\0", 4) + "x";  // a version, then a binary offset
  dir.write("phone.dat", phone_dat);
  dir.write("data.bin", phone_dat);
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "13800138000\n";

  const testing::ChildRun utf8 = lookup(dir, {"--data", "utf8.dat", "13800138000"});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out, "13800138000\t" + gbk_to_utf8("北京") + "\t" + gbk_to_utf8("北京") + "\t010\t" +
                          gbk_to_utf8("中国移动") + "\n");
  EXPECT_EQ(utf8.err, "pevro-lookup: the data file utf8.dat holds its place names in UTF-8, but a data file's text "
                      "is GBK, so they show as other characters; convert it with iconv -f UTF-8 -t CP936 utf8.dat > "
                      "pevro-gbk.dat\n");

  // Where the reading stops is said by its line, and a file that is no data
  // file at all by what it is, with the command that makes one of it.
  dir.write("edited.csv", "low,high,province,city,area_code,card_type\n1380013,1380013,北京,北京,010,中国移动\n");
  dir.write("unicode.txt", testing::utf16(u"号段\t省份\r\n"));
  dir.write("book.xlsx", std::string("PK\x03\x04\x14\0\x06\0", 8));
  dir.write("late.dat", "1380013 1380013 A B C D\r\n\r\n1380014,1380014 A B C D\r\n");
  const struct {
    const char* name;
    int line;
    std::string instead;  // what the second line says the file is
    int status;
  } files[] = {
      {"phone.dat", 1, "phone.dat looks like a phone.dat file; pevro-data import --format phonedat -o pevro.dat "
                       "phone.dat converts it", 4},
      {"data.bin", 1, "data.bin looks like a phone.dat file; pevro-data import --format phonedat -o pevro.dat "
                      "data.bin converts it", 4},
      {"edited.csv", 1, "edited.csv looks like a CSV table (line 1 holds commas); pevro-data import -o pevro.dat "
                        "edited.csv makes a data file of it", 4},
      {"unicode.txt", 1, "unicode.txt is UTF-16 text, as a table saved as Unicode text is; pevro-data import -o "
                         "pevro.dat unicode.txt makes a data file of it", 4},
      {"book.xlsx", 1, "book.xlsx is a ZIP file, such as an .xlsx workbook, not text: make CSV of it first, e.g. "
                       "xlsx2csv FILE.xlsx > FILE.csv (Debian package xlsx2csv)", 4},
      // Records were read: a data file gone wrong, not another kind; the
      // numbers its first record covers are found.
      {"late.dat", 3, "", 0},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const testing::ChildRun run = lookup(dir, {"--data", file.name}, many);
    EXPECT_EQ(run.status, file.status);
    const std::string where = " line " + std::to_string(file.line) + " (Invalid numeric input)";
    const std::string stops = file.status == 4 ? " holds no record it can read: it fails at" + where +
                                                     ", so every number answers io_error\n"
                                               : " cannot be read from" + where +
                                                     "; numbers that no earlier record covers answer io_error\n";
    EXPECT_EQ(run.err, std::string("pevro-lookup: the data file ") + file.name + stops +
                           (file.instead.empty() ? "" : "pevro-lookup: " + file.instead + "\n"));
  }
  const testing::ChildRun missing = lookup(dir, {"--data", "absent.dat", "--csv"}, many);
  EXPECT_EQ(missing.status, 4);
  EXPECT_EQ(missing.err, "pevro-lookup: no data file; looked for:\n  absent.dat (--data)\n");
  EXPECT_EQ(missing.out.substr(0, 59), "13800138000,,,,,missing_data,数据文件丢失\n13800138000");
}

TEST(CliTableTest, FilesAreNamedAsFiles) {
  TempDir dir;
  dir.write("pevro.dat", kData);
  std::filesystem::create_directory(dir.path() / "in");
  dir.write("in/nums.txt", "13800138000\nx\n");

  const testing::ChildRun named = lookup(dir, {"in/nums.txt"});
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err, "pevro-lookup: in/nums.txt is a file, not a number: -i in/nums.txt (or < in/nums.txt) reads "
                       "its lines\n");
  const testing::ChildRun read = lookup(dir, {"-i", "in/nums.txt", "--json"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.err, "pevro-lookup: in/nums.txt:2: x: not a mobile number: holds a character other than digits, "
                      "spaces, dashes, dots and parentheses\n");
  EXPECT_EQ(lookup(dir, {"--input", "in"}).err, "pevro-lookup: cannot read in: it is a folder\n");
  // A number that is also a file's name is still a number.
  dir.write("13800138000", "");
  EXPECT_EQ(lookup(dir, {"13800138000"}).status, 0);
}

}  // namespace
}  // namespace pevro
