// Faults from outside the program: files it may not read, odd and huge data
// files, a data file changed under a running batch, huge and broken input,
// and a check that the command line never opens anything for writing.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "data_file.h"
#include "fake_window.h"
#include "io_failure.h"
#include "messages.h"
#include "number_query.h"
#include "test_files.h"
#include "workbook_xml.h"

namespace pevro {
namespace {

using testing::FakeWindow;
using testing::gbk;
using testing::TempDir;

using testing::ChildOptions;
using testing::ChildProcess;
using testing::ChildRun;
using testing::drain;
using testing::feed;
using testing::read_file;
using testing::run_in_child;
using testing::run_program;
using testing::run_shell;

using LookupRun = ChildRun;

// Runs pevro-lookup with `args` in `dir`, feeding `input` on standard input.
LookupRun run_lookup(const std::filesystem::path& dir, std::vector<std::string> args, std::string_view input = {},
                     const std::string& program = PEVRO_LOOKUP_EXE, bool as_nobody = false) {
  return run_program(program, args, ChildOptions{.dir = dir, .input = input, .as_nobody = as_nobody});
}

std::size_t count_lines(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// What the window shows for one query, as one comparable string.
std::string window_answer(const std::filesystem::path& folder, const std::string& input) {
  PosixDataFileSystem files(folder);
  FakeWindow window(input);
  try {
    switch (run_number_query(window, files)) {
      case QueryOutcome::kRejected: return "rejected";
      case QueryOutcome::kDataFileMissing: return "missing";
      case QueryOutcome::kNotFound: return "not found";
      case QueryOutcome::kFound: break;
    }
  } catch (const IoFailure& failure) {
    return "error " + std::to_string(failure.code()) + " " + error_display_text(failure.what());
  }
  std::string shown = "found";
  for (const std::string& field : window.result) shown += "|" + field;
  return shown;
}

const std::string kGoodLine = "1391234 1391234 " + gbk("江苏 南京 025 中国移动") + "\r\n";

// ---------------------------------------------------------------------------
// A data file the user may not read.

TEST(FaultTest, UnreadableDataFileIsAccessDenied) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  // The folder must stay searchable, or the file would look missing instead.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(dir.path() / "pevro.dat", std::filesystem::perms::none);

  // nobody runs a copy of the program from a folder anyone may enter: the
  // build's own may lie in a checkout that only root can reach.
  TempDir programs;
  std::filesystem::permissions(programs.path(), std::filesystem::perms(0755));
  const std::filesystem::path lookup = programs.path() / "pevro-lookup";
  std::filesystem::copy_file(PEVRO_LOOKUP_EXE, lookup);
  std::filesystem::permissions(lookup, std::filesystem::perms(0755));
  const ChildRun reach = run_in_child(
      [&] {
        std::printf("%d %d", ::access(lookup.c_str(), X_OK), ::access(dir.path().c_str(), X_OK));
      },
      ChildOptions{.as_nobody = true});
  ASSERT_EQ(reach.out, "0 0") << "nobody cannot reach " << lookup << " or " << dir.path()
                              << "; is the temporary folder open to everyone?";

  // The window's query: an I/O failure with code 5, before any result.
  const ChildRun shown = run_in_child(
      [&] {
        std::printf("%s\n%s\n", window_answer(dir.path(), "13912345678").c_str(),
                    window_answer(dir.path(), "139123").c_str());
      },
      ChildOptions{.as_nobody = true});
  EXPECT_EQ(shown.out, "error 5 File access denied.\nrejected\n");

  // The command line: every accepted number gets the failure; the input
  // check still comes first.
  const LookupRun run =
      run_lookup(dir.path(), {"--json", "--exact", "13912345678", "139123", "18612345678"}, {}, lookup.string(), true);
  EXPECT_EQ(run.status, 4);  // a run without data
  EXPECT_EQ(run.out,
            "{\"input\":\"13912345678\",\"outcome\":\"io_error\",\"code\":5,\"message\":\"File access denied.\"}\n"
            "{\"input\":\"139123\",\"outcome\":\"rejected\",\"message\":\"输入错误\","
            "\"caption\":\"请检查(号码要有效)\"}\n"
            "{\"input\":\"18612345678\",\"outcome\":\"io_error\",\"code\":5,\"message\":\"File access denied.\"}\n");
  EXPECT_NE(run.err.find("File access denied."), std::string::npos) << run.err;

  // Root reads it anyway; the same file through the same query finds the record.
  if (::geteuid() == 0) {
    EXPECT_EQ(window_answer(dir.path(), "13912345678").substr(0, 5), "found");
  }
}

// ---------------------------------------------------------------------------
// Odd data files: each answered the same by the window's scan and by the
// command line's one-read index.

struct OddFile {
  const char* name;
  std::string bytes;
  std::string input;
  std::string window;  // window_answer(); fields as raw bytes
  std::string json;    // the command line's --json line, without "input"
};

void PrintTo(const OddFile& c, std::ostream* os) { *os << c.name; }

const std::string kNotFoundJson =
    R"("outcome":"not_found","province":"未知","city":"未知","area_code":"未知","card_type":"未知")";
const std::string kEmptyFieldsJson = R"("outcome":"found","province":"","city":"","area_code":"","card_type":"")";
const std::string kBadNumberJson = R"("outcome":"io_error","code":106,"message":"Invalid numeric input.")";

std::string found_json(const char* p, const char* c, const char* a, const char* t) {
  return std::string(R"("outcome":"found","province":")") + p + R"(","city":")" + c + R"(","area_code":")" + a +
         R"(","card_type":")" + t + "\"";
}

class OddFileTest : public ::testing::TestWithParam<OddFile> {};

TEST_P(OddFileTest, WindowAndCommandLineGiveTheSameAnswer) {
  const OddFile& c = GetParam();
  TempDir dir;
  dir.write("pevro.dat", c.bytes);
  EXPECT_EQ(window_answer(dir.path(), c.input), c.window);

  const LookupRun run = run_lookup(dir.path(), {"--json", "--exact", "--", c.input});
  std::string input_json;
  for (const unsigned char ch : c.input) {
    if (ch < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      input_json += escaped;
    } else {
      input_json += static_cast<char>(ch);
    }
  }
  EXPECT_EQ(run.out, "{\"input\":\"" + input_json + "\"," + c.json + "}\n");
}

const std::string kNulBytes(1 << 20, '\0');

INSTANTIATE_TEST_SUITE_P(
    Files, OddFileTest,
    ::testing::Values(
        // No line end anywhere.
        OddFile{"one_record_no_line_end", "1391234 1391234 A B C D", "13912345678", "found|A|B|C|D",
                found_json("A", "B", "C", "D")},
        OddFile{"bounds_only_no_line_end", "1391234 1391234", "13912345678", "found||||", kEmptyFieldsJson},
        OddFile{"low_only_no_line_end", "1391234", "13912345678", "not found", kNotFoundJson},
        OddFile{"megabyte_of_digits", std::string(1 << 20, '7'), "13912345678", "error 106 Invalid numeric input.",
                kBadNumberJson},
        OddFile{"megabyte_of_spaces_and_tabs", std::string(1 << 19, ' ') + std::string(1 << 19, '\t'),
                "00000001234567", "not found", kNotFoundJson},
        // The end-of-file mark where nobody expects it.
        OddFile{"mark_inside_low", "13912\x1A" "34 1391234 A B C D\r\n", "13912345678", "not found", kNotFoundJson},
        OddFile{"mark_between_bounds", "1391234\x1A 1391234 A B C D\r\n", "13912345678", "not found",
                kNotFoundJson},
        OddFile{"mark_right_after_high", "1391234 1391234\x1A A B C D\r\n", "13912345678", "found||||",
                kEmptyFieldsJson},
        OddFile{"mark_inside_region", "1391234 1391234 A B\x1A" "C D\r\n", "13912345678", "found|A|B||",
                found_json("A", "B", "", "")},
        OddFile{"mark_between_cr_and_lf", "1391234 1391234 A B C D\r\x1A\n", "13912345678", "found|A|B|C|D",
                found_json("A", "B", "C", "D")},
        OddFile{"mark_first", "\x1A" + kGoodLine, "13912345678", "not found", kNotFoundJson},
        OddFile{"mark_after_malformed_token", "1O\x1A 5 x\r\n" + kGoodLine, "13912345678",
                "error 106 Invalid numeric input.", kBadNumberJson},
        OddFile{"mark_in_typed_text", kGoodLine, "1391234\x1A" "5678", "found|" + gbk("江苏") + "|" + gbk("南京") +
                "|025|" + gbk("中国移动"), found_json("江苏", "南京", "025", "中国移动")},
        // NUL bytes: whitespace between numbers, plain bytes inside a region.
        OddFile{"megabyte_of_nul", kNulBytes, "00000001234567", "not found", kNotFoundJson},
        OddFile{"nul_before_a_record", kNulBytes + kGoodLine, "13912345678",
                "found|" + gbk("江苏") + "|" + gbk("南京") + "|025|" + gbk("中国移动"),
                found_json("江苏", "南京", "025", "中国移动")},
        OddFile{"nul_ends_a_token", std::string("1391234\0" "1391234 A B C D\n", 24), "13912345678",
                "found|A|B|C|D", found_json("A", "B", "C", "D")},
        OddFile{"nul_inside_region", std::string("1391234 1391234 A\0B C D E\n", 26), "13912345678",
                std::string("found|A\0B|C|D|E", 15), found_json("A\\u0000B", "C", "D", "E")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A region text of 100 MB, with lone CRs strewn through it.

TEST(FaultTest, HundredMegabyteRegionText) {
  constexpr std::size_t kSize = 100u << 20;
  std::string card(kSize, 'D');
  for (std::size_t i = 4093; i < kSize; i += 65521) card[i] = '\r';  // dropped when read
  std::string expected_card = card;
  std::erase(expected_card, '\r');

  TempDir dir;
  {
    std::ofstream out(dir.path() / "pevro.dat", std::ios::binary);
    out << "1391234 1391234 A B C " << card << "\r\n1300000 1300999 P Q R S\r\n";
  }
  card.clear();
  card.shrink_to_fit();

  PosixDataFileSystem files(dir.path());
  FakeWindow big("13912345678");
  ASSERT_EQ(run_number_query(big, files), QueryOutcome::kFound);
  ASSERT_EQ(big.result.size(), 4u);
  EXPECT_EQ(big.result[2], "C");
  EXPECT_TRUE(big.result[3] == expected_card) << "card type of " << big.result[3].size() << " bytes";
  big.result.clear();

  // Past the huge text to the record behind it, and to the end.
  EXPECT_EQ(window_answer(dir.path(), "13000001234"), "found|P|Q|R|S");
  EXPECT_EQ(window_answer(dir.path(), "18612345678"), "not found");

  // The command line's index holds no text that long: its reading stops
  // there, as at a read error, so no number past it is answered from the
  // file, and the run says why once.
  const LookupRun run = run_lookup(dir.path(), {"--json", "13000001234", "18612345678", "13912345678"});
  EXPECT_EQ(run.status, 4);  // it fails at its first record: no data
  const std::string too_long = R"("outcome":"io_error","code":1000,"message":"Record longer than 1 MiB."})";
  EXPECT_EQ(run.out, "{\"input\":\"13000001234\"," + too_long + "\n{\"input\":\"18612345678\"," + too_long +
                         "\n{\"input\":\"13912345678\"," + too_long + "\n");
  EXPECT_EQ(run.err, "pevro-lookup: the data file ./pevro.dat holds no record it can read: it fails at line 1 (Record "
                     "longer than 1 MiB), so every number answers io_error\n");
}

// ---------------------------------------------------------------------------
// The data file changes under a running batch: every answer still comes from
// the one read at the start.

struct Change {
  const char* name;
  std::function<void(const std::filesystem::path&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class ChangedDuringBatchTest : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedDuringBatchTest, AnswersComeFromTheOneRead) {
  TempDir dir;
  const std::filesystem::path data = dir.write("pevro.dat", "1391234 1391234 OLD C 1 a\n");

  // Enough queries before the change that the first answers must have been
  // written out (so the file had been read) before the change is made.
  std::string before;
  for (int i = 0; i < 60000; ++i) before += "13912345678\n";
  const std::string after = "13912345678\n15000001234\n";

  ChildProcess lookup(PEVRO_LOOKUP_EXE, {}, ChildOptions{.dir = dir.path()});

  std::mutex changed_mutex;
  std::condition_variable changed_cv;
  bool changed = false;
  std::thread writer([&] {
    feed(lookup.stdin_fd(), before);
    std::unique_lock lock(changed_mutex);
    changed_cv.wait(lock, [&] { return changed; });
    feed(lookup.stdin_fd(), after);
    lookup.close_stdin();
  });

  std::string out;
  char buffer[1 << 16];
  while (out.empty()) {
    const ssize_t n = ::read(lookup.stdout_fd(), buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  GetParam().apply(data);
  {
    std::lock_guard lock(changed_mutex);
    changed = true;
  }
  changed_cv.notify_one();
  out += drain(lookup.stdout_fd());
  writer.join();
  const int status = lookup.wait();

  EXPECT_EQ(status, 0) << lookup.err();
  std::string expected;
  for (int i = 0; i < 60001; ++i) expected += "13912345678\tOLD\tC\t1\ta\n";
  expected += "15000001234\t未知\t未知\t未知\t未知\n";
  EXPECT_TRUE(out == expected) << GetParam().name << ": " << count_lines(out) << " lines, last: "
                               << out.substr(out.size() > 200 ? out.size() - 200 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedDuringBatchTest,
    ::testing::Values(
        Change{"grows",
               [](const std::filesystem::path& data) {
                 std::ofstream(data, std::ios::binary | std::ios::app) << "1500000 1500999 NEW C 2 b\n";
               }},
        Change{"replaced_by_rename",
               [](const std::filesystem::path& data) {
                 const auto fresh = data.parent_path() / "fresh.tmp";
                 std::ofstream(fresh, std::ios::binary)
                     << "1391234 1391234 NEW C 2 b\n1500000 1500999 NEW C 2 b\n";
                 std::filesystem::rename(fresh, data);
               }},
        Change{"truncated_and_rewritten",
               [](const std::filesystem::path& data) {
                 std::ofstream(data, std::ios::binary | std::ios::trunc) << "1O 2 broken\n";
               }},
        Change{"removed", [](const std::filesystem::path& data) { std::filesystem::remove(data); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Only a LF (or CR LF) is a line end: a CR at the very end of the input, with
// no LF after it, belongs to the query and shows in its echo (under the
// window's rule, which takes the digits before it).

TEST(FaultTest, FinalCrWithoutLineFeedIsKeptInTheQuery) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  const std::pair<std::string, std::string> cases[] = {
      {"139\r", "139\\r\t输入错误\n"},
      {"139\r\n", "139\t输入错误\n"},
      {"\r", "\\r\t输入错误\n"},
      {"1391234\r", "1391234\\r\t江苏\t南京\t025\t中国移动\n"},
      {"1391234\r\r\n", "1391234\\r\t江苏\t南京\t025\t中国移动\n"},
  };
  for (const auto& [input, output] : cases) EXPECT_EQ(run_lookup(dir.path(), {"--exact"}, input).out, output) << input;
}

// ---------------------------------------------------------------------------
// A million lines of input, broken UTF-8 and very long lines among them: one
// output line per input line, in order (the window's rule, whose lines are
// bytes as typed).

TEST(FaultTest, MillionLinesWithBrokenTextAndLongLinesAnswerEveryLine) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine + "1300000 1300999 A\tB C D E F\r\n");

  // A line of 1 MiB is the longest taken; a longer one is refused with the
  // limit, its bytes passed over.
  const std::string long_digits = "1391234" + std::string((1 << 20) - 7, '5');  // accepted: stops at the 11th digit
  const std::string too_long_digits = long_digits + "5";
  const std::string long_garbage(3 << 20, '\xFF');
  const std::string too_long = "\tlonger than 1 MiB, the limit of a row; passed over to the next line end\n";

  struct Kind {
    std::string line;      // without its line end
    std::string line_end;  // "\n" or "\r\n"
    std::string answer;    // the output line
  };
  const std::string jiangsu = "\t江苏\t南京\t025\t中国移动\n";
  const std::vector<Kind> kinds = {
      {"13912345678", "\n", "13912345678" + jiangsu},
      {"13000001234", "\r\n", "13000001234\tA\\tB\tC\tD\tE F\n"},
      {"", "\n", "\t输入错误\n"},
      {"\xC3\x28\xE2\x82", "\n", "\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\t输入错误\n"},
      {"1391234\xED\xA0\x80", "\r\n", "1391234\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" + jiangsu},
      {std::string("1391234\0x", 9), "\n", "1391234\\x00x" + jiangsu},  // a control byte shown as \xHH
      {"18612345678\rtail", "\n", "18612345678\\rtail\t未知\t未知\t未知\t未知\n"},
      {"\r", "\r\n", "\\r\t输入错误\n"},
  };

  std::string input;
  std::string expected;
  std::size_t refused = 0;
  constexpr int kLines = 1'000'000;
  for (int i = 0; i < kLines; ++i) {
    if (i == 333'333) {
      input += long_digits + "\n";
      expected += long_digits + jiangsu;
    } else if (i == 333'334) {
      input += too_long_digits + "\r\n";
      expected += too_long;
      ++refused;
    } else if (i == 666'666) {
      input += long_garbage + "\r\n";
      expected += too_long;
      ++refused;
    } else {
      const Kind& k = kinds[static_cast<std::size_t>(i) % kinds.size()];
      input += k.line + (i + 1 == kLines ? "" : k.line_end);  // the last line has no line end
      expected += k.answer;
      if (k.answer.ends_with("\t输入错误\n")) ++refused;
    }
  }

  const LookupRun run = run_lookup(dir.path(), {"--exact"}, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(count_lines(run.out), static_cast<std::size_t>(kLines));
  EXPECT_TRUE(run.out == expected) << "output differs; " << run.out.size() << " bytes vs " << expected.size();
  // One diagnostic line per refused query, and nothing else, up to the
  // first thousand; then one line with the count of the rest.
  EXPECT_EQ(count_lines(run.err), 1001u);
  EXPECT_TRUE(run.err.ends_with("\npevro-lookup: " + std::to_string(refused - 1000) +
                                " more lines about rows are left out after the first 1000 (--summary counts every "
                                "row by its reason; --quiet leaves out all)\n"))
      << run.err.substr(run.err.size() - 300);
}

// ---------------------------------------------------------------------------
// Input that never ends a line (here 256 MiB of NUL bytes, as from
// /dev/zero) takes bounded memory in every mode: under an address-space
// limit of 64 MiB the run ends normally, with one row refused for its
// length, said with its line and the limit.

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer maps terabytes of shadow memory, which no address-space
// limit leaves room for: there the rows are held to the same, and the plain
// build holds the bound.
constexpr const char* kMemoryLimit = "";
#else
constexpr const char* kMemoryLimit = "ulimit -v 65536; ";
#endif

TEST(FaultTest, EndlessLineStaysInBoundedMemory) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  const std::string too_long = "longer than 1 MiB, the limit of a row; passed over to the next line end";
  struct Mode {
    const char* args;
    std::string out;
  };
  const Mode modes[] = {
      {"", "\t" + too_long + "\n"},
      {"--normalize", "\t" + too_long + "\n"},
      {"--json", "{\"input\":\"\",\"outcome\":\"rejected\",\"message\":\"" + too_long + "\"}\n"},
      {"--csv", ",,,,,rejected,\"" + too_long + "\"\n"},
      // The header itself is too long: said, and copied as one empty name.
      {"--tsv --header", "\tprovince\tcity\tarea_code\tcard_type\toutcome\treason\n"},
      {"--xlsx -o out.xlsx", ""},
  };
  for (const Mode& mode : modes) {
    const ChildRun run = run_shell("cd '" + dir.path().string() + "' && head -c 256M /dev/zero | (" + kMemoryLimit +
                                   "exec '" PEVRO_LOOKUP_EXE "' " + mode.args + ")");
    EXPECT_EQ(run.status, 1) << mode.args << ": " << run.err;
    EXPECT_EQ(run.out, mode.out) << mode.args;
    EXPECT_NE(run.err.find("stdin:1: "), std::string::npos) << mode.args << ": " << run.err;
    EXPECT_NE(run.err.find(too_long + "\n"), std::string::npos) << mode.args << ": " << run.err;
  }
  EXPECT_EQ(testing::workbook_xml_faults(dir.path() / "out.xlsx"), "");
}

// ---------------------------------------------------------------------------
// -o: a regular file is replaced whole and keeps its mode, a failed run
// leaves it as it was, a link's target is written, a folder is refused
// before any input is read. (The kinds' details: output_file_test.cpp.)

TEST(FaultTest, OutputFileKinds) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  const std::filesystem::path out = dir.write("out.csv", "old\n");
  std::filesystem::permissions(out, std::filesystem::perms(0600));
  std::filesystem::create_symlink("out.csv", dir.path() / "link.csv");
  std::filesystem::create_directory(dir.path() / "folder");

  const LookupRun replaced = run_lookup(dir.path(), {"--csv", "-o", "link.csv"}, "13912345678\n");
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(read_file(out), "13912345678,江苏,南京,025,中国移动,found,\n");
  EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.csv"));

  // A run that stops on a usage error writes nothing.
  const LookupRun failed = run_lookup(dir.path(), {"--csv", "--header", "--column", "x", "-o", "out.csv"}, "a,b\n");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(read_file(out), "13912345678,江苏,南京,025,中国移动,found,\n");

  const LookupRun folder = run_lookup(dir.path(), {"-o", "folder"}, "13912345678\n");
  EXPECT_EQ(folder.status, 3);
  EXPECT_EQ(folder.err, "pevro-lookup: cannot write folder: it is a folder\n");
  EXPECT_EQ(run_lookup(dir.path(), {"-o", "-", "13912345678"}).out, "13912345678\t江苏\t南京\t025\t中国移动\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "-"));
  EXPECT_EQ(run_lookup(dir.path(), {"-o", "/dev/null", "13912345678"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// ---------------------------------------------------------------------------
// No output is an input: every output against every input and each other,
// by any name, before anything is read or written.

TEST(FaultTest, AnOutputThatIsAnInputIsRefusedBeforeAnyWork) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  const std::string numbers = "13912345678\n";
  const std::string read = ": writing the output would change what is still to be read; write it elsewhere";
  const std::string written = ": one output would replace the other; write them to two files";
  struct Case {
    std::string command;  // after pevro-lookup, run in the folder
    std::string message;  // after "pevro-lookup: "
  };
  const Case cases[] = {
      {"-i n.txt -o n.txt", "-o n.txt and the input n.txt are one file" + read},
      {"-i n.txt -o hard.txt", "-o hard.txt and the input n.txt are one file" + read},
      {"-i link.txt -o n.txt", "-o n.txt and the input link.txt are one file" + read},
      {"-i n.txt -o /dev/fd/3 3>>n.txt", "-o /dev/fd/3 and the input n.txt are one file" + read},
      {"-o n.txt < n.txt", "-o n.txt and standard input are one file" + read},
      {"< n.txt >> n.txt", "standard output and standard input are one file" + read},
      {"--summary-json n.txt -i n.txt", "--summary-json n.txt and the input n.txt are one file" + read},
      {"--xlsx -o n.txt -i n.txt", "-o n.txt and the input n.txt are one file" + read},
      {"-o pevro.dat 13912345678", "-o pevro.dat and the data file ./pevro.dat are one file" + read},
      {"--summary-json ./pevro.dat 13912345678",
       "--summary-json ./pevro.dat and the data file ./pevro.dat are one file" + read},
      {"--summary-json s.json -o s.json -i n.txt", "-o s.json and --summary-json s.json are one file" + written},
      {"--summary-json /dev/stdout -i n.txt >> s.json",
       "standard output and --summary-json /dev/stdout are one file" + written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    dir.write("n.txt", numbers);
    dir.write("s.json", "old");
    std::filesystem::remove(dir.path() / "hard.txt");
    std::filesystem::remove(dir.path() / "link.txt");
    std::filesystem::create_hard_link(dir.path() / "n.txt", dir.path() / "hard.txt");
    std::filesystem::create_symlink("n.txt", dir.path() / "link.txt");
    const ChildRun run = run_shell("cd '" + dir.path().string() + "' && '" PEVRO_LOOKUP_EXE "' " + c.command);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "pevro-lookup: " + c.message + "\n");
    EXPECT_EQ(read_file(dir.path() / "n.txt"), numbers);
    EXPECT_EQ(read_file(dir.path() / "pevro.dat"), kGoodLine);
    EXPECT_EQ(read_file(dir.path() / "s.json"), "old");
  }
}

// Standard output and standard error named as files are written where the
// shell's descriptors stand: into a pipe, appended to a file opened for
// appending, after the row messages; never through a temporary file.
TEST(FaultTest, StandardStreamsNamedAsFilesAreWrittenInPlace) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  dir.write("n.txt", "13912345678\n139\n");
  const std::string short_number = "not a mobile number: not eleven digits once +86, 0086 or 86 is dropped";
  const std::string answers = "13912345678\t江苏\t南京\t025\t中国移动\n139\t" + short_number + "\n";
  const std::string cd = "cd '" + dir.path().string() + "' && ";
  const std::string lookup = "'" PEVRO_LOOKUP_EXE "' ";

  const ChildRun piped = run_shell(cd + lookup + "-i n.txt -o /dev/stdout | cat");
  EXPECT_EQ(piped.out, answers) << piped.err;

  dir.write("log", "kept\n");
  EXPECT_EQ(run_shell(cd + lookup + "-i n.txt -o /dev/stdout >> log").status, 1);
  EXPECT_EQ(read_file(dir.path() / "log"), "kept\n" + answers);

  dir.write("log", "kept\n");
  EXPECT_EQ(run_shell(cd + lookup + "-i n.txt --summary-json /dev/stderr 2>> log").status, 1);
  const std::string log = read_file(dir.path() / "log");
  EXPECT_TRUE(log.starts_with("kept\npevro-lookup: n.txt:2: 139: " + short_number + "\n{\"rows\":2,")) << log;

  const ChildRun summary_piped = run_shell(cd + lookup + "-i n.txt -o out.txt --summary-json /dev/stdout | cat");
  EXPECT_TRUE(summary_piped.out.starts_with("{\"rows\":2,")) << summary_piped.out << summary_piped.err;
  EXPECT_EQ(read_file(dir.path() / "out.txt"), answers);

  EXPECT_EQ(run_shell(cd + lookup + "--xlsx -i n.txt -o /dev/stdout > book.xlsx").status, 1);
  EXPECT_EQ(testing::workbook_xml_faults(dir.path() / "book.xlsx"), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"book.xlsx", "log", "n.txt", "out.txt", "pevro.dat"}));
}

// A program that feeds pevro-lookup and waits for each answer before it
// writes the next number gets every answer, in every mode and on any
// number of threads: the answers to what has arrived are written out
// before a read that would wait.
TEST(FaultTest, EachAnswerComesBeforeTheNextNumberIsSent) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  struct Mode {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> exchange;  // a line sent, the answer awaited
  };
  const Mode modes[] = {
      {{"--exact"}, {{"13912345678\n", "13912345678\t江苏\t南京\t025\t中国移动\n"}, {"139\n", "139\t输入错误\n"}}},
      {{},
       {{"+86 139 1234 5678\n", "+86 139 1234 5678\t江苏\t南京\t025\t中国移动\n"},
        {"南京 13912345678\n", "南京 13912345678\tnot a mobile number: holds a character other than digits, spaces, "
                               "dashes, dots and parentheses\n"}}},
      {{"--csv", "--header", "--column", "phone"},
       {{"phone\n", "phone,province,city,area_code,card_type,outcome,reason\n"},
        {"13912345678\n", "13912345678,江苏,南京,025,中国移动,found,\n"},
        {"\"13912345678\"\n", "13912345678,江苏,南京,025,中国移动,found,\n"}}},
  };
  for (const Mode& mode : modes) {
    for (const char* threads : {"1", "3"}) {
      std::vector<std::string> args = mode.args;
      args.insert(args.end(), {"--threads", threads});
      SCOPED_TRACE(::testing::PrintToString(args));
      ChildProcess lookup(PEVRO_LOOKUP_EXE, args, ChildOptions{.dir = dir.path()});
      for (const auto& [sent, answer] : mode.exchange) {
        feed(lookup.stdin_fd(), sent);
        std::string got;
        while (got.size() < answer.size()) {
          pollfd out{lookup.stdout_fd(), POLLIN, 0};
          if (::poll(&out, 1, 10000) <= 0) break;
          char buffer[4096];
          const ssize_t n = ::read(lookup.stdout_fd(), buffer, sizeof buffer);
          if (n <= 0) break;
          got.append(buffer, static_cast<std::size_t>(n));
        }
        ASSERT_EQ(got, answer) << "no answer within 10 s to " << sent;
      }
      lookup.close_stdin();
      EXPECT_EQ(drain(lookup.stdout_fd()), "");
      lookup.wait();
    }
  }
}

// The statuses of the table in --help, where the run itself fails: an
// output that cannot be written is found before any row is read; a run
// without data replaces no file; a thread that cannot be started leaves
// the rows to those that could, with one line said, and the same output.
TEST(FaultTest, StatusesTellWhatHappened) {
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  dir.write("pevro.dat", kGoodLine);
  std::string numbers;
  for (int i = 0; i < 100000; ++i) numbers += "1391234" + std::to_string(1000 + i % 9000) + "\n";
  const std::filesystem::path input = dir.write("n.txt", numbers);
  std::filesystem::permissions(input, std::filesystem::perms(0644));
  std::filesystem::create_directory(dir.path() / "folder");
  const std::string cd = "cd '" + dir.path().string() + "' && ";
  const std::string lookup = "'" PEVRO_LOOKUP_EXE "' ";

  dir.write("out.txt", "old\n");
  const ChildRun folder = run_shell(cd + lookup + "-i n.txt -o out.txt --summary-json folder");
  EXPECT_EQ(folder.status, 3);
  EXPECT_EQ(folder.err, "pevro-lookup: cannot write folder: it is a folder\n");
  EXPECT_EQ(read_file(dir.path() / "out.txt"), "old\n");

  const ChildRun no_data = run_shell(cd + lookup + "--data absent.dat -o out.txt --summary-json s.json 13912345678");
  EXPECT_EQ(no_data.status, 4);
  EXPECT_NE(no_data.err.find("pevro-lookup: no data to answer from: out.txt is left as it was\n"), std::string::npos)
      << no_data.err;
  EXPECT_EQ(read_file(dir.path() / "out.txt"), "old\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.json"));

  const ChildRun full = run_shell(cd + lookup + "-i n.txt > /dev/full");
  EXPECT_EQ(full.status, 3);
  EXPECT_EQ(full.err, "pevro-lookup: cannot write to standard output: Disk full.\n");
  const ChildRun closed = run_shell(cd + lookup + "-i n.txt -o /dev/stdout >&-");
  EXPECT_EQ(closed.status, 3);
  EXPECT_EQ(closed.err, "pevro-lookup: cannot write /dev/stdout: Bad file descriptor.\n");

  // No thread can be started under a limit of one process (root is never
  // held to it: the run is nobody's, from a copy anyone may run).
  TempDir programs;
  std::filesystem::permissions(programs.path(), std::filesystem::perms(0755));
  const std::filesystem::path copy = programs.path() / "pevro-lookup";
  std::filesystem::copy_file(PEVRO_LOOKUP_EXE, copy);
  std::filesystem::permissions(copy, std::filesystem::perms(0755));
  const ChildRun one = run_lookup(dir.path(), {"--threads", "1", "-i", "n.txt"});
  std::vector<std::string> limit = {"/usr/bin/prlimit", "--nproc=1", copy.string(), "--threads", "4", "-i", "n.txt"};
#ifdef __SANITIZE_ADDRESS__
  // The leak check at the end runs on a thread of its own, which the limit
  // does not allow either.
  limit.insert(limit.begin(), "ASAN_OPTIONS=detect_leaks=0");
#endif
  const ChildRun limited = run_program("/usr/bin/env", limit, ChildOptions{.dir = dir.path(), .as_nobody = true});
  EXPECT_EQ(limited.status, 0);
  EXPECT_TRUE(limited.out == one.out) << limited.out.size() << " bytes of " << one.out.size();
  EXPECT_EQ(limited.err, "pevro-lookup: thread 2 of 4 could not be started: Resource temporarily "
                         "unavailable. Answering on 1 thread\n");
}

// A workbook on a full disk: the message says so in words and names the
// workbook (libxlsxwriter's own lines, naming /proc/self/fd/N, are not
// shown), and nothing is left on the disk. The full disk is a small tmpfs
// in a mount namespace of the run's own, where the machine allows one: one
// too small for the rows, and one that holds the rows but fills up while
// the library copies them into the sheet (writes it never checks, and it
// frees the rows' space before the zip is written, which then succeeds).
// A write that fails on a working file for another reason is said too.
TEST(FaultTest, AWorkbookOnAFullDiskSaysDiskFull) {
  TempDir dir;
  dir.write("pevro.dat", kGoodLine);
  std::string numbers;
  for (int i = 0; i < 20000; ++i) numbers += "13912345678\n";
  dir.write("n.txt", numbers);
  std::filesystem::create_directory(dir.path() / "small");
  const std::pair<const char*, std::string> disks[] = {
      {"64k", "pevro-lookup: cannot write the workbook small/out.xlsx: Disk full.\n"},
      {"11m", "pevro-lookup: cannot write the workbook small/out.xlsx: xl/worksheets/sheet1.xml is cut short, as a "
              "write of the library's working files fails on a full disk\n"},
  };
  for (const auto& [size, message] : disks) {
    SCOPED_TRACE(size);
    const ChildRun run = run_shell("cd '" + dir.path().string() + "' && unshare --mount sh -c 'mount -t tmpfs -o size=" +
                                   size + " tmpfs small || exit 99; \"$0\" --xlsx -i n.txt -o small/out.xlsx; status=$?; "
                                   "ls -A small >&2; exit $status' '" PEVRO_LOOKUP_EXE "'");
    if (run.status == 99) GTEST_SKIP() << "no mount namespace here: " << run.err;
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, message);
  }
#ifndef __SANITIZE_ADDRESS__
  // The run's first write is one of the sheet's rows (a sanitizer's own
  // writes would come first and take the failure).
  const ChildRun failed = run_shell("cd '" + dir.path().string() +
                                    "' && strace -f -qq -o /dev/null -e trace=write -e inject=write:error=EIO:when=2 '"
                                    PEVRO_LOOKUP_EXE "' --xlsx -i n.txt -o out.xlsx");
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(failed.err, "pevro-lookup: cannot write the workbook out.xlsx: Input/output error.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.xlsx"));
#endif
}

// ---------------------------------------------------------------------------
// The command line never opens, creates, truncates, renames or removes a file
// for writing, and never maps the data file: traced at the system call level.

TEST(FaultTest, CommandLineNeverWritesAFileOrMapsTheDataFile) {
  if (run_shell("command -v strace").status != 0) {
    FAIL() << "strace is needed for this test (scripts/setup.sh installs it)";
  }
  TempDir dir;
  dir.write("pevro.dat", kGoodLine + "1300000 1300999 A B C D\r\n");
  dir.write("bad.dat", "13O0000 1300999 x\r\n");
  dir.write("numbers.txt", "13912345678\n139123\n18612345678\n");

  struct TracedRun {
    const char* args;
    bool reads_data;  // the data file must be seen opened, read-only
  };
  const TracedRun runs[] = {
      {"13912345678 18612345678 139123", true},
      {"--json 13912345678", true},
      {"--data bad.dat 13912345678", true},
      {"--data absent.dat 13912345678", false},
      {"--help", false},
      {"--bogus", false},
      {"< numbers.txt", true},
      {"--json < numbers.txt 2>/dev/null | head -c 1", true},
  };
  for (const auto& [args, reads_data] : runs) {
    const std::string trace = (dir.path() / "trace.txt").string();
    const std::string command =
        "cd '" + dir.path().string() +
        "' && strace -f -qq -o '" + trace +
        "' -e trace=open,openat,openat2,creat,truncate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,"
        "mkdir,mkdirat,link,linkat,symlink,symlinkat,chmod,fchmod,fchmodat,mmap,close '" PEVRO_LOOKUP_EXE "' " +
        args + " > /dev/null 2>&1";
    // The redirections in `args` apply inside; the runner keeps the rest off the test's output.
    run_shell(command);
    const std::string log = read_file(trace);
    ASSERT_FALSE(log.empty()) << "strace wrote nothing for: " << args;

    std::istringstream lines(log);
    std::string line;
    int data_fd = -1;
    int opens = 0;
    bool data_opened = false;
    while (std::getline(lines, line)) {
      // "PID name(args) = result"; strace pads short PIDs with more spaces.
      const std::size_t space = line.find(' ');
      const std::size_t start = space == std::string::npos ? 0 : line.find_first_not_of(' ', space);
      const std::string call = start == std::string::npos ? std::string() : line.substr(start);
      if (call.starts_with("+++") || call.starts_with("---")) continue;
      for (const char* name : {"creat(", "truncate(", "ftruncate(", "rename(", "renameat(", "renameat2(",
                               "unlink(", "unlinkat(", "mkdir(", "mkdirat(", "link(", "linkat(", "symlink(",
                               "symlinkat(", "chmod(", "fchmod(", "fchmodat("}) {
        EXPECT_FALSE(call.starts_with(name)) << args << ": " << line;
      }
      const bool is_open = call.starts_with("open(") || call.starts_with("openat(") ||
                           call.starts_with("openat2(") || call.starts_with("creat(");
      if (is_open) {
        ++opens;
        for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"}) {
          EXPECT_EQ(call.find(flag), std::string::npos) << args << ": " << line;
        }
      }
      if (is_open && call.find(".dat\", O_RDONLY") != std::string::npos) {
        const std::size_t result = call.rfind(" = ");
        ASSERT_NE(result, std::string::npos) << line;
        data_fd = std::atoi(call.c_str() + result + 3);
        data_opened = data_opened || data_fd >= 0;
      }
      if (data_fd >= 0 && call.starts_with("mmap(")) {
        // mmap(addr, length, prot, flags, fd, offset): the fifth argument.
        std::size_t at = 0;
        for (int comma = 0; comma < 4 && at != std::string::npos; ++comma) at = call.find(", ", at + 1);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_NE(std::atoi(call.c_str() + at + 2), data_fd) << args << ": the data file is mapped: " << line;
      }
      if (data_fd >= 0 && call.starts_with("close(" + std::to_string(data_fd) + ")")) data_fd = -1;
    }
    EXPECT_GT(opens, 0) << "no open calls seen for: " << args << "\n" << log;
    EXPECT_EQ(data_opened, reads_data) << args << "\n" << log;
  }
}

}  // namespace
}  // namespace pevro
