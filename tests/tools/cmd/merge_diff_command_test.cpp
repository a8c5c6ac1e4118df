// pevro-data merge and diff as a user runs them: the edit inside a range
// with no hand splitting, the default set by name, what is refused before
// anything is written, the report, and diff's exit status and CSV.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

using pevro::testing::gbk;
using pevro::testing::read_file;
using pevro::testing::TempDir;
using testing::quote;
using testing::run;

// Drives the built pevro-data program through a shell and judges it by exit status, captured text
// and the files it leaves. The tests write small fixtures into a temporary folder, build one
// command line with quoted paths, and compare bytes, so GBK text and CRLF endings count. Where a
// command ends in 2>&1 the captured text includes standard error; where it does not, it is
// standard output alone. Source order on the merge line matters, because an earlier source wins
// over a later one.
std::string data_tool() { return std::string(PEVRO_DATA_EXE) + " "; }

// One record of 100 prefixes, 1380000 to 1380099, as the data file stores it: region text in GBK
// and a CRLF ending.
const std::string kBeijingRange = "1380000 1380099 " + gbk("北京 北京 010 中国移动") + "\r\n";

TEST(MergeCommand, AnEditInsideARangeNeedsNoHandSplitting) {
  TempDir dir;
  const auto data = dir.write("pevro.dat", kBeijingRange);
  // The card type is given in its short form, so this one row also exercises the rewriting to
  // 中国联通.
  const auto edits = dir.write("edits.csv", "1380013,北京,北京,010,联通\n");
  const auto out = dir.path() / "new.dat";
  // The edits come before the data file; the other way round, the old answer for 1380013 would
  // win.
  const testing::Run merged = run(data_tool() + "merge -o " + quote(out.string()) + " " + quote(edits.string()) + " " +
                                  quote(data.string()) + " 2>&1");
  ASSERT_EQ(merged.status, 0) << merged.out;
  // One record becomes three: 13 prefixes before the edit, the edited one, and 86 after it, still
  // 100 in all.
  EXPECT_EQ(read_file(out), "1380000 1380012 " + gbk("北京 北京 010 中国移动") + "\r\n" + "1380013 1380013 " +
                                gbk("北京 北京 010 中国联通") + "\r\n" + "1380014 1380099 " +
                                gbk("北京 北京 010 中国移动") + "\r\n");
  EXPECT_NE(merged.out.find("wrote the card type of 1 rows in full, as the default set does: 联通 -> 中国联通 (1)"),
            std::string::npos)
      << merged.out;
  EXPECT_NE(merged.out.find("1. " + edits.string() + " (CSV): gave 1 prefixes\n"), std::string::npos) << merged.out;
  // The data file holds 100 prefixes, but 1380013 was already answered by the edits, so it gives
  // 99; the one left over is counted under the field that differs.
  EXPECT_NE(merged.out.find("2. " + data.string() + " (data file): gave 99 prefixes; of 1 an earlier source gave, it "
                            "answers 0 the same, 0 with another place, 0 another area code, 1 another card type"),
            std::string::npos)
      << merged.out;
  EXPECT_EQ(run(data_tool() + "check --strict " + quote(out.string())).status, 0);

  // The data file itself may be the output: it is read whole before it is replaced.
  const testing::Run in_place = run(data_tool() + "merge -o " + quote(data.string()) + " " + quote(edits.string()) +
                                    " " + quote(data.string()) + " 2>&1");
  ASSERT_EQ(in_place.status, 0) << in_place.out;
  // The expected bytes come from the first merge, made from the same two sources before the data
  // file was replaced.
  EXPECT_EQ(read_file(data), read_file(out));
}

TEST(MergeCommand, TheDefaultSetMergedAloneIsItself) {
  TempDir dir;
  const auto out = dir.path() / "default.dat";
  const testing::Run merged = run(data_tool() + "merge -o " + quote(out.string()) + " default 2>&1");
  ASSERT_EQ(merged.status, 0) << merged.out;
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole data files.
  EXPECT_TRUE(read_file(out) == read_file(PEVRO_DEFAULT_DATA_FILE));
  // Without -o the data file goes to standard output.
  EXPECT_TRUE(run(data_tool() + "merge default 2>/dev/null").out == read_file(out));
}

TEST(MergeCommand, RefusesBeforeWritingAnything) {
  struct Case {
    const char* name;
    std::string arguments;  // after "merge"; OUT is the output, files are in the folder
    // 2 when the command line itself is refused, 1 when a source cannot be opened or used.
    int status;
    std::string message;
  };
  // Columns in the messages count characters, not bytes: in bad.csv the area code starts at 15,
  // after 7 digits, two names of two characters and three commas. Counted in UTF-8 bytes it would
  // be 23.
  const Case cases[] = {
      {"no source", "-o OUT", 2, "merge needs at least one SOURCE"},
      {"the output names a CSV source", "-o edits.csv edits.csv pevro.dat", 2,
       "-o edits.csv and the source edits.csv are one file"},
      {"the report names the output", "-o OUT --report OUT pevro.dat", 2, "-o out.dat and --report out.dat are one file"},
      {"the report names a source", "-o OUT --report edits.csv pevro.dat edits.csv", 2,
       "--report edits.csv and the source edits.csv are one file"},
      {"the report names a data-file source", "-o OUT --report pevro.dat pevro.dat", 2,
       "--report pevro.dat and the source pevro.dat are one file"},
      {"a source that is not there", "-o OUT absent.csv pevro.dat", 1, "cannot open absent.csv: File not found."},
      {"an unusable row", "-o OUT bad.csv pevro.dat", 1, "bad.csv:1:15: area code \"020-\" is neither"},
      {"a data file whose bound does not read", "-o OUT broken.dat", 1, "broken.dat:2: Invalid numeric input."},
      {"an unknown format", "-o OUT --format xml pevro.dat", 2, "unknown format \"xml\" (use phonedat, data or csv)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so an out.dat found afterwards can only come from that case's
    // run.
    TempDir dir;
    dir.write("pevro.dat", kBeijingRange);
    dir.write("edits.csv", "1380013,北京,北京,010,联通\n");
    dir.write("bad.csv", "1380013,广东,广州,020-,中国移动\n");
    // The second line has the letter O in its low bound; the good first line shows that the
    // message counts lines and that one good record is not enough to write output.
    dir.write("broken.dat", kBeijingRange + "13O0000 1 A B C D\r\n");
    std::string arguments = c.arguments;
    // The search restarts from the beginning each time and still ends, because the lower-case
    // replacement holds no "OUT". A case may name the output twice, as the --report OUT one does.
    for (std::size_t at; (at = arguments.find("OUT")) != std::string::npos;) arguments.replace(at, 3, "out.dat");
    // Running inside the folder lets the messages show the short names as typed. The program path
    // is resolved after the cd, so a path relative to the starting folder would not work.
    const testing::Run r = run("cd " + quote(dir.path().string()) + " && " + data_tool() + "merge " + arguments + " 2>&1");
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.dat"));
    // Matters most where -o or --report names edits.csv itself: the source must survive the
    // refusal.
    EXPECT_EQ(read_file(dir.path() / "edits.csv"), "1380013,北京,北京,010,联通\n");
  }

  // --skip-bad leaves the unusable row out, and says so.
  TempDir dir;
  dir.write("pevro.dat", kBeijingRange);
  // The two rows differ in the area code's trailing hyphen, so exactly one is left out and the
  // source gives 1 prefix.
  dir.write("bad.csv", "1380013,广东,广州,020-,中国移动\n1380014,广东,广州,020,中国移动\n");
  const testing::Run skipped =
      run("cd " + quote(dir.path().string()) + " && " + data_tool() + "merge --skip-bad -o out.dat bad.csv pevro.dat 2>&1");
  EXPECT_EQ(skipped.status, 0) << skipped.out;
  EXPECT_NE(skipped.out.find("bad.csv:1:15:"), std::string::npos) << skipped.out;
  EXPECT_NE(skipped.out.find("1. bad.csv (CSV): gave 1 prefixes"), std::string::npos) << skipped.out;
}

TEST(MergeCommand, ReportAndFill) {
  TempDir dir;
  // Known place, unknown card type (未知), for the first ten prefixes; being the first source, this
  // row would keep its 未知 without --fill.
  dir.write("mine.csv", "low,high,province,city,area_code,card_type\n1380000,1380009,北京,北京,010,未知\n");
  dir.write("pevro.dat", kBeijingRange);
  const std::string in_dir = "cd " + quote(dir.path().string()) + " && " + data_tool();
  const testing::Run r = run(in_dir + "merge --fill -o out.dat --report report.csv mine.csv pevro.dat 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  // Once filled, the ten prefixes match the other ninety, so they join into the single original
  // record again.
  EXPECT_EQ(read_file(dir.path() / "out.dat"), kBeijingRange);
  // The row sets what pevro.dat says beside what was written. written_from stays mine.csv,
  // although the card type was filled from pevro.dat.
  EXPECT_EQ(read_file(dir.path() / "report.csv"),
            "low,high,source,differs,province,city,area_code,card_type,written_from,written_province,written_city,"
            "written_area_code,written_card_type\n"
            "1380000,1380009,pevro.dat,fills,北京,北京,010,中国移动,mine.csv,北京,北京,010,中国移动\n");
  // The summary counts prefixes, ten here, while the report has one row for the whole range.
  EXPECT_NE(r.out.find("10 where it filled 未知 fields"), std::string::npos) << r.out;
}

TEST(DiffCommand, ExitStatusReportAndCsv) {
  TempDir dir;
  dir.write("old.dat", kBeijingRange);
  // Same answers as old.dat but cut into two records, so a comparison of lines would wrongly find
  // a difference.
  dir.write("split.dat", "1380000 1380049 " + gbk("北京 北京 010 中国移动") + "\r\n" + "1380050 1380099 " +
                             gbk("北京 北京 010 中国移动") + "\r\n");
  // Cut at the same place, with another card type in the upper half: 50 prefixes differ, in one
  // field.
  dir.write("new.dat", "1380000 1380049 " + gbk("北京 北京 010 中国移动") + "\r\n" + "1380050 1380099 " +
                           gbk("北京 北京 010 中国联通") + "\r\n");
  dir.write("broken.dat", "13O0000 1 A B C D\r\n");
  const std::string in_dir = "cd " + quote(dir.path().string()) + " && " + data_tool();

  const testing::Run equal = run(in_dir + "diff old.dat split.dat");
  EXPECT_EQ(equal.status, 0) << equal.out;
  EXPECT_NE(equal.out.find("prefixes that differ\t0\n"), std::string::npos) << equal.out;

  // Exit status follows diff(1): 0 for the same, 1 for different, 2 for trouble.
  const testing::Run differ = run(in_dir + "diff old.dat new.dat");
  EXPECT_EQ(differ.status, 1) << differ.out;
  EXPECT_NE(differ.out.find("prefixes that differ\t50\n"), std::string::npos) << differ.out;
  EXPECT_NE(differ.out.find("  card type changed\t50\n"), std::string::npos) << differ.out;
  // The same 50 prefixes are counted by province and, below, by their first three digits; the
  // first number is the total and the last the card type changes.
  EXPECT_NE(differ.out.find("  北京\t50\t0\t0\t0\t0\t50\n"), std::string::npos) << differ.out;
  EXPECT_NE(differ.out.find("  138\t50\t0\t0\t0\t0\t50\n"), std::string::npos) << differ.out;

  const testing::Run csv = run(in_dir + "diff --csv old.dat new.dat");
  EXPECT_EQ(csv.status, 1);
  // Neighbouring prefixes with the same change share one row, and the equal half, 1380000 to
  // 1380049, gets none.
  EXPECT_EQ(csv.out,
            "low,high,change,old_province,old_city,old_area_code,old_card_type,new_province,new_city,new_area_code,"
            "new_card_type\n1380050,1380099,card_type,北京,北京,010,中国移动,北京,北京,010,中国联通\n");

  // A missing operand, an absent file, an unreadable bound and an unknown option all give 2, so a
  // script can take 1 to mean a real difference. merge differs here: it gives 1 for an absent
  // source.
  for (const char* trouble : {"diff old.dat", "diff old.dat absent.dat", "diff old.dat broken.dat", "diff --x a b"}) {
    SCOPED_TRACE(trouble);
    const testing::Run r = run(in_dir + trouble + " 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
  }
}

}  // namespace
}  // namespace pevro::tools
