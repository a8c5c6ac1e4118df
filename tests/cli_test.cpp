#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <sstream>

#include "answer_printer.h"
#include "batch_lookup.h"
#include "data_file.h"
#include "fake_window.h"
#include "first_match_index.h"
#include "io_failure.h"
#include "messages.h"
#include "number_query.h"
#include "pevro_version.h"
#include "region_fields.h"
#include "test_files.h"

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

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the command line in `dir` through bash, with `input` on standard input.
CliRun run_cli(const TempDir& dir, const std::string& args, const std::string& input = "",
            const std::string& tail = "") {
  dir.write("stdin.txt", input);
  // $PEVRO_DATA from the caller's environment would take the place of the fixtures.
  const std::string command = "cd '" + dir.path().string() + "' && unset PEVRO_DATA && '" PEVRO_LOOKUP_EXE "' " + args +
                              " < stdin.txt" + tail + " > stdout.txt 2> stderr.txt";
  CliRun run;
  const int raw = std::system(("bash -c \"" + command + "\"").c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = slurp(dir.path() / "stdout.txt");
  run.err = slurp(dir.path() / "stderr.txt");
  return run;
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
  const CliRun found = run_cli(dir, "--json --data good.dat 13912345678 18612345678 139123");
  EXPECT_EQ(found.status, 1);
  EXPECT_EQ(found.out,
            "{\"input\":\"13912345678\",\"outcome\":\"found\",\"province\":\"江苏\",\"city\":\"南京\","
            "\"area_code\":\"025\",\"card_type\":\"中国移动\"}\n"
            "{\"input\":\"18612345678\",\"outcome\":\"not_found\",\"province\":\"未知\",\"city\":\"未知\","
            "\"area_code\":\"未知\",\"card_type\":\"未知\"}\n"
            "{\"input\":\"139123\",\"outcome\":\"rejected\",\"message\":\"输入错误\","
            "\"caption\":\"请检查(号码要有效)\"}\n");
  EXPECT_EQ(found.err, "pevro-lookup: 139123: 输入错误\n");

  const CliRun missing = run_cli(dir, "--json --data absent.dat 13912345678");
  EXPECT_EQ(missing.out,
            "{\"input\":\"13912345678\",\"outcome\":\"missing_data\",\"message\":\"数据文件丢失\","
            "\"caption\":\"请检查\"}\n");
  EXPECT_EQ(missing.status, 1);

  const CliRun malformed = run_cli(dir, "--json --data bad.dat 13912345678");
  EXPECT_EQ(malformed.out,
            "{\"input\":\"13912345678\",\"outcome\":\"io_error\",\"code\":106,"
            "\"message\":\"Invalid numeric input.\"}\n");
  EXPECT_EQ(malformed.status, 1);
}

TEST(CliTest, ReadsOneQueryPerLineFromStandardInput) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  const CliRun run = run_cli(dir, "", "13912345678\r\n\n 1391234\n\xFF\t\"x\nlast1391234");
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
  EXPECT_NE(help.out.find("usage: pevro-lookup"), std::string::npos);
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

TEST(CliTest, OutputClosedEarlyEndsQuietly) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  std::string many;
  for (int i = 0; i < 300000; ++i) many += "13912345678\n";
  const CliRun run = run_cli(dir, "", many, " | head -1");
  EXPECT_EQ(run.out, "13912345678\t江苏\t南京\t025\t中国移动\n");
  EXPECT_EQ(run.err, "");
}

TEST(CliTest, FullOutputDeviceIsAnError) {
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  const std::string command = "cd '" + dir.path().string() + "' && '" PEVRO_LOOKUP_EXE
                              "' 13912345678 > /dev/full 2> stderr.txt";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 3);
  EXPECT_NE(slurp(dir.path() / "stderr.txt").find("cannot write output"), std::string::npos);
}

// An installed tree (bin/pevro-lookup, share/pevro/pevro.dat) works from any
// folder, and each earlier place in the search takes precedence over the later.
TEST(CliTest, FindsTheDataFileInSearchOrder) {
  TempDir prefix;
  std::filesystem::create_directories(prefix.path() / "bin");
  std::filesystem::create_directories(prefix.path() / "share/pevro");
  std::filesystem::create_directories(prefix.path() / "work");
  std::filesystem::copy_file(PEVRO_LOOKUP_EXE, prefix.path() / "bin/pevro-lookup");
  const auto data = [](const std::string& place) { return "1391234 1391234 " + place + " x 025 y\r\n"; };
  prefix.write("named.dat", data("named"));
  prefix.write("env.dat", data("env"));
  prefix.write("work/PEVRO.DAT", data("cwd"));
  prefix.write("share/pevro/pevro.dat", data("installed"));

  struct Case {
    std::string setup;  // shell words run before the program
    std::string args;
    std::string province;
  };
  const Case cases[] = {
      {"export PEVRO_DATA=../env.dat", "--data ../named.dat", "named"},
      {"export PEVRO_DATA=../env.dat", "", "env"},
      {"export PEVRO_DATA=", "", "cwd"},  // empty counts as unset
      {"rm PEVRO.DAT", "", "installed"},
  };
  const std::string exe = (prefix.path() / "bin/pevro-lookup").string();
  for (const Case& c : cases) {
    const std::string command = "cd '" + (prefix.path() / "work").string() + "' && unset PEVRO_DATA && " +
                                c.setup + " && '" + exe + "' " + c.args + " 13912345678 > ../out.txt";
    ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0) << c.setup << " " << c.args;
    EXPECT_EQ(slurp(prefix.path() / "out.txt"), "13912345678\t" + c.province + "\tx\t025\ty\n")
        << c.setup << " " << c.args;
  }

  // Nothing anywhere: the usual answer per query, and the places tried once.
  std::filesystem::remove(prefix.path() / "share/pevro/pevro.dat");
  const std::string command = "cd '" + (prefix.path() / "work").string() + "' && unset PEVRO_DATA && '" + exe +
                              "' 13912345678 13912345678 > ../out.txt 2> ../err.txt";
  EXPECT_EQ(WEXITSTATUS(std::system(("bash -c \"" + command + "\"").c_str())), 1);
  EXPECT_EQ(slurp(prefix.path() / "out.txt"), "13912345678\t数据文件丢失\n13912345678\t数据文件丢失\n");
  const std::string root = std::filesystem::canonical(prefix.path()).string();
  EXPECT_EQ(slurp(prefix.path() / "err.txt"),
            "pevro-lookup: no data file; looked for:\n"
            "  pevro.dat in " + root + "/work (current folder, any case)\n"
            "  pevro.dat in " + root + "/share/pevro (installed with the program)\n"
            "pevro-lookup: 13912345678: 数据文件丢失\n"
            "pevro-lookup: 13912345678: 数据文件丢失\n");

  // A file asked for by name is the only place looked at.
  TempDir dir;
  dir.write("pevro.dat", kFixture);
  const CliRun named = run_cli(dir, "--data absent.dat 13912345678");
  EXPECT_EQ(named.out, "13912345678\t数据文件丢失\n");
  EXPECT_EQ(named.err.substr(0, named.err.find("pevro-lookup: 139")),
            "pevro-lookup: no data file; looked for:\n  absent.dat (--data)\n");
}

// The batch index and the window's scan, on random files and random inputs,
// through the same printer.
std::string printed(cli::AnswerPrinter& printer, std::string_view input, const BatchAnswer& answer) {
  std::string out, diagnostics;
  printer.print(input, answer, out, diagnostics);
  return out;
}

TEST(CliTest, BatchAnswersEqualFreshScansOnRandomFiles) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> count(0, 8), low(1390000, 1390040), width(-2, 12), odd(0, 15);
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
    const BatchLookup batch(files);
    cli::AnswerPrinter printer(cli::Format::kJson, batch.index());
    for (const std::string& input : inputs) {
      FakeWindow window(input);
      BatchAnswer expected;
      std::optional<IoFailure> failure;
      try {
        expected.outcome = run_number_query(window, files);
      } catch (const IoFailure& f) {
        failure = f;
        expected.failure = &*failure;
      }
      const BatchAnswer got = batch.answer(input);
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
    }
  }
}

}  // namespace
}  // namespace pevro
