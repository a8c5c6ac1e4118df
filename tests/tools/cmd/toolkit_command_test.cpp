// pevro-data as a user runs it: the repros that once lost or changed data,
// export and import round trips, --help and --version, and where build
// finds its segment table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "import/phonedat_file.h"
#include "pevro_version.h"
#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;
using pevro::testing::TempDir;
using testing::quote;
using testing::run;

// Reads in binary so that the \r\n line ends and GBK bytes these tests compare come back
// unchanged. A file that cannot be opened gives an empty string and not an error, so where two
// files are compared the commands that write them must first be asserted to have succeeded.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The trailing space lets a caller append the subcommand directly. The result is part of a shell
// command line, so paths added to it go through quote().
std::string data_tool() { return std::string(PEVRO_DATA_EXE) + " "; }

// One row of the table below: name labels the failure trace, input becomes in.csv byte for byte,
// and message is looked for anywhere in the combined output.
struct RefusedImport {
  const char* name;
  std::string input;
  std::string message;  // what the refusal must say
};

TEST(ImportCommand, RefusesLoudlyAndWritesNothing) {
  const RefusedImport cases[] = {
      {"bad first row", "1380000-1380099,北京,北京,010,中国移动\n1390519,江苏,常州,0519,中国移动\n",
       "in.csv:1:1: prefix \"1380000-1380099\""},
      {"euro sign", "1380013,北京,北京,010,中国移动€\n", "in.csv:1:23: card type \"中国移动€\" holds \"€\" (U+20AC)"},
      {"area code without its zero", "1380013,北京,北京,10,中国移动\n", "has lost its leading zero"},
      {"a byte neither UTF-8 nor GB18030", "1380013,北京,北京,010,\x80\n", "in.csv:1: byte 0x80"},
  };
  for (const RefusedImport& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so an out.dat found at the end can only come from this case's
    // run.
    TempDir dir;
    const auto input = dir.write("in.csv", c.input);
    const auto out = dir.path() / "out.dat";
    testing::Run r = run(data_tool() + "import -o " + quote(out.string()) + " " + quote(input.string()) + " 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(ImportCommand, OutputNamingTheInputIsRefusedBeforeAnyWrite) {
  TempDir dir;
  const std::string table = "1380013,北京,北京,010,中国移动\n";
  const auto input = dir.write("s.csv", table);
  std::filesystem::create_symlink(input, dir.path() / "link.csv");
  // Three spellings of one file: the same path, a symbolic link to it, and a path with a "." step
  // in it. Comparing the path strings would miss the last two.
  for (const std::string& out : {input.string(), (dir.path() / "link.csv").string(), (dir.path() / "." / "s.csv").string()}) {
    testing::Run r = run(data_tool() + "import -o " + quote(out) + " " + quote(input.string()) + " 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("and the input " + input.string() + " are one file"), std::string::npos) << r.out;
    // Opening the output for writing would already have emptied the input, so unchanged contents
    // show that the refusal came first.
    EXPECT_EQ(read_file(input), table);
  }
}

TEST(ImportCommand, WritesNothingUnlessEveryRowIsUsableOrSkipBad) {
  TempDir dir;
  const auto input = dir.write("in.csv", "1380000,北京,北京,010,中国移动\n1380001,北京,北京\n1380002,北京,北京,010,中国移动\n");
  // The output exists beforehand, so the refused run can be seen to keep its old contents. It also
  // makes the directory hold two entries, in.csv and out.dat, which is the count expected after
  // both runs.
  const auto out = dir.write("out.dat", "old contents\r\n");
  const std::string base = data_tool() + "import -o " + quote(out.string()) + " ";

  testing::Run refused = run(base + quote(input.string()) + " 2>&1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("in.csv:2:"), std::string::npos) << refused.out;
  EXPECT_EQ(read_file(out), "old contents\r\n");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  // Only the short row, 1380001, is dropped. The two left have equal text but are not neighbours,
  // so they stay two records and are not joined across the gap.
  testing::Run skipped = run(base + "--skip-bad " + quote(input.string()) + " 2>&1");
  EXPECT_EQ(skipped.status, 0) << skipped.out;
  EXPECT_EQ(read_file(out), "1380000 1380000 " + gbk("北京 北京 010 中国移动") + "\r\n" + "1380002 1380002 " +
                                gbk("北京 北京 010 中国移动") + "\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(ImportCommand, GbkInputIsReadAsGb18030AndTheSummarySaysSo) {
  TempDir dir;
  // The header is in GBK as well, so its names can be matched only after decoding. The province
  // 北京市 is shortened to 北京 while the city already has the short form, hence the count of 1 in the
  // summary.
  const auto input = dir.write("g.csv", gbk("号段,省份,城市,区号,卡型\r\n1380013,北京市,北京,010,中国移动\r\n"));
  const auto out = dir.path() / "g.dat";
  testing::Run r = run(data_tool() + "import -o " + quote(out.string()) + " " + quote(input.string()) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("read it as GB18030"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("北京市 -> 北京 (1)"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(out), "1380013 1380013 " + gbk("北京 北京 010 中国移动") + "\r\n");
}

TEST(ExportCommand, ExportThenImportGivesBackTheDefaultSetByteForByte) {
  TempDir dir;
  const std::string data = (dir.path() / "pevro.dat").string();
  const std::string csv = (dir.path() / "pevro.csv").string();
  const std::string again = (dir.path() / "again.dat").string();
  // Each step reads the file the step before it wrote, so a failure stops the test here rather
  // than showing up as a mismatch further down.
  ASSERT_EQ(run(data_tool() + "build -o " + quote(data) + " 2>&1").status, 0);
  testing::Run exported = run(data_tool() + "export -o " + quote(csv) + " " + quote(data) + " 2>&1");
  ASSERT_EQ(exported.status, 0) << exported.out;
  EXPECT_EQ(exported.out, "");  // nothing to say about a clean file
  // 43 is the length of the header line with its \n. Comparing from the first byte also shows that
  // no byte order mark is written unless --bom asks for one.
  EXPECT_EQ(read_file(csv).substr(0, 43), "low,high,province,city,area_code,card_type\n");
  testing::Run imported = run(data_tool() + "import -o " + quote(again) + " " + quote(csv) + " 2>&1");
  ASSERT_EQ(imported.status, 0) << imported.out;
  // A plain == inside EXPECT_TRUE, because EXPECT_EQ would print the contents of both files on a
  // mismatch.
  EXPECT_TRUE(read_file(data) == read_file(again));
}

TEST(ExportCommand, WritesStandardOutputAndNamesWhatItCannotKeep) {
  TempDir dir;
  // One record for each kind of text: plain GBK, fields that need CSV quoting, and a byte that
  // does not decode. The field "q" is wrapped in quotes with its own doubled, giving """q""", and
  // \xFF becomes U+FFFD, written EF BF BD. The export still succeeds, with a note on standard
  // error.
  const auto data = dir.write("x.dat", "1380000 1380009 " + gbk("北京 北京 010 中国移动") + "\r\n" +
                                           "1380010 1380010 a,b \"q\" c d\r\n" + "1380011 1380011 A B C \xFF\r\n");
  testing::Run r = run(data_tool() + "export " + quote(data.string()) + " 2>/dev/null");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "low,high,province,city,area_code,card_type\n"
            "1380000,1380009,北京,北京,010,中国移动\n"
            "1380010,1380010,\"a,b\",\"\"\"q\"\"\",c,d\n"
            "1380011,1380011,A,B,C,\xEF\xBF\xBD\n");
  testing::Run with_bom = run(data_tool() + "export --bom " + quote(data.string()) + " 2>/dev/null");
  EXPECT_EQ(with_bom.out, "\xEF\xBB\xBF" + r.out);
  // The order of the redirections matters: standard error is first pointed at the captured output,
  // and only then is standard output discarded. The other way round both would be lost.
  testing::Run notes = run(data_tool() + "export " + quote(data.string()) + " 2>&1 >/dev/null");
  EXPECT_NE(notes.out.find("x.dat:3: its region text does not decode"), std::string::npos) << notes.out;

  // The bad line, with a letter O in its prefix, comes second, so a good record has been read
  // before the failure. The check for the header below shows that nothing was printed for that
  // record either.
  const auto broken = dir.write("broken.dat", "1380000 1380009 A B C D\r\n13O0000 1 A B C D\r\n");
  testing::Run failed = run(data_tool() + "export " + quote(broken.string()) + " 2>&1");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("broken.dat:2: Invalid numeric input."), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.find("low,high"), std::string::npos) << "no partial CSV";
}

TEST(ImportCommand, PhoneDatFileBecomesADataFileOrIsRefusedWithItsPlace) {
  TempDir dir;
  PhoneDatRow beijing;
  beijing.prefix = 1300000;
  beijing.card_type = 2;
  beijing.province = "北京";
  beijing.city = "北京";
  beijing.zip = "100000";
  beijing.area_code = "010";
  // A copy that differs only in its prefix. Neighbouring prefixes with equal text become one
  // record, 1300000 to 1300001, as expected below; the zip has no place in the data file.
  PhoneDatRow next = beijing;
  next.prefix = 1300001;
  std::string bytes = write_phonedat("2302", {beijing, next});
  const auto good = dir.write("phone.dat", bytes);
  const auto out = dir.path() / "pevro.dat";
  testing::Run r = run(data_tool() + "import --format phonedat -o " + quote(out.string()) + " " +
                       quote(good.string()) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(out), "1300000 1300001 " + gbk("北京 北京 010 中国联通") + "\r\n");

  bytes.back() = 9;  // the last entry's card type
  const auto damaged = dir.write("damaged.dat", bytes);
  // Written to another name, since pevro.dat is already there from the good import and would
  // defeat the check that no output exists. The message counts index entries from 1, so the
  // damaged last one is entry 2.
  testing::Run refused = run(data_tool() + "import --format phonedat -o " + quote((dir.path() / "x.dat").string()) +
                             " " + quote(damaged.string()) + " 2>&1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("damaged.dat: index entry 2, byte"), std::string::npos) << refused.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.dat"));
}

// Without --format, a phone.dat is known by its head; one too damaged to
// show it is read as CSV, which fails, and the message says how to learn why.
TEST(ImportCommand, KnowsAPhoneDatByItsBytes) {
  TempDir dir;
  PhoneDatRow entry{.prefix = 1300000, .card_type = 1, .province = "北京", .city = "北京", .zip = "100000",
                      .area_code = "010"};
  const std::string bytes = write_phonedat("2302", {entry});
  const auto good = dir.write("phone.dat", bytes);
  const std::string out = quote((dir.path() / "out.dat").string());
  testing::Run r = run(data_tool() + "import -o " + out + " " + quote(good.string()) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("from 1 entries of a phone.dat"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir.path() / "out.dat"), "1300000 1300000 " + gbk("北京 北京 010 中国移动") + "\r\n");

  testing::Run columns = run(data_tool() + "import --columns prefix,province,city,area_code,card_type -o " + out +
                             " " + quote(good.string()) + " 2>&1");
  EXPECT_EQ(columns.status, 2);
  EXPECT_NE(columns.out.find("reads as a phone.dat; --columns and --encoding are for CSV input"), std::string::npos)
      << columns.out;

  // So do merge and diff, which read their sources as import does.
  const auto cut = dir.write("cut.dat", bytes.substr(0, bytes.size() - 1));
  // Each command with the exit status its failure should give. For diff that is 2, because its 1
  // already means that the sources differ. The cut file lacks its final byte, which leaves the
  // last 9-byte index entry with 8.
  const std::pair<std::string, int> commands[] = {
      {"import -o " + out + " ", 1}, {"merge -o " + out + " ", 1}, {"diff default ", 2}};
  for (const auto& [command, status] : commands) {
    testing::Run refused = run(data_tool() + command + quote(cut.string()) + " 2>&1");
    EXPECT_EQ(refused.status, status) << command;
    EXPECT_NE(refused.out.find("read as a CSV by its first bytes; --format phonedat, data or csv reads it as another "
                               "(a phone.dat too damaged to be known by its head: --format phonedat says what is "
                               "wrong)"),
              std::string::npos)
        << command << ": " << refused.out;
  }
  // Each of them takes the --format the message names.
  for (const auto& [command, status] : commands) {
    // Puts the option right after the command word, ahead of the sources: "diff default " becomes
    // "diff --format phonedat default ". The status stays the one expected without it; only the
    // reason given changes.
    const std::string forced_command = command.substr(0, command.find(' ')) + " --format phonedat" +
                                       command.substr(command.find(' '));
    testing::Run forced = run(data_tool() + forced_command + quote(cut.string()) + " 2>&1");
    EXPECT_EQ(forced.status, status) << forced_command;
    EXPECT_NE(forced.out.find("is not a whole number of 9-byte entries"), std::string::npos)
        << forced_command << ": " << forced.out;
  }
}

TEST(DataCommand, VersionAndHelpForEverySubcommand) {
  testing::Run version = run(data_tool() + "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pevro-data " + std::string(pevro::kVersion) + "\n");
  for (const char* command : {"build", "import", "merge", "diff", "export", "check", "stats"}) {
    SCOPED_TRACE(command);
    testing::Run help = run(data_tool() + command + " --help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 matches only at the very start, so the command's own usage must be the
    // first thing printed.
    EXPECT_EQ(help.out.rfind(std::string("Usage: pevro-data ") + command, 0), 0u) << help.out;
  }
  testing::Run overview = run(data_tool() + "--help");
  EXPECT_NE(overview.out.find("pevro-data export"), std::string::npos);
}

TEST(InstalledBuild, FindsTheSegmentTableBesideTheProgram) {
  TempDir root;
  std::filesystem::create_directories(root.path() / "bin");
  std::filesystem::create_directories(root.path() / "share" / "pevro");
  // The program is copied into a bin directory with share/pevro next to it, and the copy is what
  // runs build, so the table has to be found from the program's own place.
  std::filesystem::copy_file(PEVRO_DATA_EXE, root.path() / "bin" / "pevro-data");
  // A table that names one segment only, so the output shows which was read.
  root.write("share/pevro/segments.tsv", "138\t中国移动\n");
  const std::string data = (root.path() / "out.dat").string();
  testing::Run built = run(quote((root.path() / "bin" / "pevro-data").string()) + " build -o " + quote(data) + " 2>&1");
  ASSERT_EQ(built.status, 0) << built.out;
  testing::Run exported = run(data_tool() + "export " + quote(data));
  EXPECT_EQ(exported.out.find("中国联通"), std::string::npos);
  // Also keeps the check above honest: an export that printed nothing would lack 中国联通 too.
  EXPECT_NE(exported.out.find("中国移动"), std::string::npos);
}

}  // namespace
}  // namespace pevro::tools
