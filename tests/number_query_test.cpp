#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "data_file.h"
#include "fake_window.h"
#include "io_failure.h"
#include "messages.h"
#include "number_query.h"
#include "test_files.h"

namespace pevro {
namespace {

using testing::FakeWindow;
using testing::gbk;
using testing::Faults;
using testing::MemoryFiles;
using testing::MemorySource;
using testing::TempDir;

const std::vector<std::string> kUnknown(4, std::string(text::kUnknownGbk));

// One file for the whole outcome table: each record answers one kind of key.
std::string outcome_fixture() {
  return "1391234 1391234 " + gbk("江苏 南京 025 中国移动") + "\r\n" +
         "1282339 1282339 HEX X 1 a\r\n"      // key of "x1391234..."
         "139123 139123 SP C 2 b\r\n"         // key of " 13912345678"
         "-139123 -139123 NEG C 3 c\r\n"      // key of "-1391234a"
         "1000000 1000000 MIL C 4 d\r\n"      // the smallest accepted number
         "1500000 1500999 FIRST C 5 e\r\n"
         "1500500 1500600 SECOND C 6 f\r\n";  // overlaps the line above: never shown
}

struct QueryCase {
  const char* input;
  QueryOutcome outcome;
  std::vector<std::string> result;  // empty: no result shown
};

// Readable names in test listings.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << "\"" << c.input << "\""; }

class NumberQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(NumberQueryTest, AnswersAsTheWindowShows) {
  const QueryCase& c = GetParam();
  TempDir dir;
  dir.write("pevro.dat", outcome_fixture());
  PosixDataFileSystem files(dir.path());
  FakeWindow window(c.input);

  EXPECT_EQ(run_number_query(window, files), c.outcome) << '"' << c.input << '"';
  ASSERT_FALSE(window.calls.empty());
  EXPECT_EQ(window.calls.front(), "select_and_focus");
  EXPECT_EQ(window.result, c.result) << '"' << c.input << '"';
  if (c.outcome == QueryOutcome::kRejected) {
    EXPECT_EQ(window.message, (std::vector<std::string>{"输入错误", "请检查(号码要有效)"}));
  } else {
    EXPECT_TRUE(window.message.empty());
  }
}

const std::vector<std::string> kJiangsu = {gbk("江苏"), gbk("南京"), "025", gbk("中国移动")};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, NumberQueryTest,
    ::testing::Values(QueryCase{"13912345678", QueryOutcome::kFound, kJiangsu},
                      QueryCase{"1391234", QueryOutcome::kFound, kJiangsu},
                      QueryCase{"1391234abc", QueryOutcome::kFound, kJiangsu},
                      QueryCase{"x1391234", QueryOutcome::kFound, {"HEX", "X", "1", "a"}},
                      QueryCase{" 13912345678", QueryOutcome::kFound, {"SP", "C", "2", "b"}},
                      QueryCase{"-1391234a", QueryOutcome::kFound, {"NEG", "C", "3", "c"}},
                      QueryCase{"1000000", QueryOutcome::kFound, {"MIL", "C", "4", "d"}},
                      QueryCase{"$F4240", QueryOutcome::kFound, {"MIL", "C", "4", "d"}},
                      QueryCase{"15005501234", QueryOutcome::kFound, {"FIRST", "C", "5", "e"}},
                      QueryCase{"18612345678", QueryOutcome::kNotFound, kUnknown},
                      // value 1,234,567 passes; key of "0000000" is 0, which no record covers
                      QueryCase{"00000001234567", QueryOutcome::kNotFound, kUnknown},
                      QueryCase{"139123", QueryOutcome::kRejected, {}},
                      QueryCase{"999999", QueryOutcome::kRejected, {}},
                      QueryCase{"", QueryOutcome::kRejected, {}},
                      QueryCase{"abc1391234", QueryOutcome::kRejected, {}},
                      QueryCase{"2147483648", QueryOutcome::kRejected, {}},
                      QueryCase{"-1391234", QueryOutcome::kRejected, {}}));

TEST(NumberQueryFileTest, MissingDataFileIsAMessage) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "pevro.dat");  // a folder does not count
  ::mkfifo((dir.path() / "PEVRO.DAT").c_str(), 0600);           // nor does a FIFO
  for (const auto& folder : {dir.path(), dir.path() / "absent"}) {
    PosixDataFileSystem files(folder);
    FakeWindow window("13912345678");
    EXPECT_EQ(run_number_query(window, files), QueryOutcome::kDataFileMissing);
    EXPECT_EQ(window.message, (std::vector<std::string>{"数据文件丢失", "请检查"}));
    EXPECT_TRUE(window.result.empty());
    EXPECT_EQ(window.calls.front(), "select_and_focus");
  }
}

TEST(NumberQueryFileTest, NameMatchesWithoutRegardToCase) {
  TempDir dir;
  dir.write("target.dat", "1391234 1391234 A B C D\r\n");
  std::filesystem::create_symlink("target.dat", dir.path() / "Pevro.DAT");
  dir.write("PEVRO.dat", "1391234 1391234 UPPER B C D\r\n");  // byte order: before "Pevro.DAT"
  EXPECT_EQ(find_data_file_in(dir.path()), (dir.path() / "PEVRO.dat").string());

  dir.write("pevro.dat", "1391234 1391234 EXACT B C D\r\n");
  EXPECT_EQ(find_data_file_in(dir.path()), (dir.path() / "pevro.dat").string());

  std::filesystem::remove(dir.path() / "pevro.dat");
  std::filesystem::remove(dir.path() / "PEVRO.dat");
  PosixDataFileSystem files(dir.path());
  FakeWindow window("13912345678");
  EXPECT_EQ(run_number_query(window, files), QueryOutcome::kFound);  // through the link
  EXPECT_EQ(window.result.front(), "A");
}

TEST(NumberQueryFileTest, NoPhantomRecordAfterTheLastLine) {
  TempDir dir;
  for (const char* tail : {"\r\n", "\r\n\r\n  \t", "\r\n\x1A junk"}) {
    dir.write("pevro.dat", std::string("1391234 1391234 A B C D") + tail);
    PosixDataFileSystem files(dir.path());
    FakeWindow window("00000001234567");  // key 0
    EXPECT_EQ(run_number_query(window, files), QueryOutcome::kNotFound) << tail;
    EXPECT_EQ(window.result, kUnknown);
  }
  dir.write("pevro.dat", " \r\n \r\n");
  PosixDataFileSystem files(dir.path());
  FakeWindow window("00000001234567");
  EXPECT_EQ(run_number_query(window, files), QueryOutcome::kNotFound);
}

struct FailureCase {
  const char* name;
  std::string data;
  std::optional<std::size_t> fail_after;
  int fail_errno;
  int open_errno;
  int close_errno;
  int code;
  const char* display;
  bool result_shown;
};

// Readable names in test listings.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class NumberQueryFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NumberQueryFailureTest, RaisesTheFailureAndClosesTheFile) {
  const FailureCase& c = GetParam();
  MemoryFiles files(c.data, Faults{.block = 16,
                                  .fail_after = c.fail_after,
                                  .read_errno = c.fail_errno,
                                  .open_errno = c.open_errno,
                                  .close_errno = c.close_errno});
  FakeWindow window("13912345678");
  try {
    run_number_query(window, files);
    FAIL() << c.name << ": expected an I/O failure";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.code(), c.code) << c.name;
    EXPECT_EQ(error_display_text(failure.what()), c.display) << c.name;
  }
  EXPECT_EQ(window.calls.front(), "select_and_focus");
  EXPECT_EQ(!window.result.empty(), c.result_shown) << c.name;
  EXPECT_EQ(files.counts.closed, c.open_errno ? 0 : 1) << c.name;
}

const std::string kGood = "1391234 1391234 A B C D\r\n";
const std::string kLong = std::string(200, '\n') + kGood;

INSTANTIATE_TEST_SUITE_P(
    Failures, NumberQueryFailureTest,
    ::testing::Values(
        FailureCase{"malformed_before_match", "13O0000 1300999 x\r\n" + kGood, {}, 0, 0, 0, 106,
                    "Invalid numeric input.", false},
        FailureCase{"malformed_high", "1300000 - x\r\n" + kGood, {}, 0, 0, 0, 106, "Invalid numeric input.", false},
        FailureCase{"read_error_half_way", kLong, 100, 5, 0, 0, 5, "I/O error 5.", false},
        FailureCase{"access_denied_at_open", kGood, {}, 0, 13, 0, 5, "File access denied.", false},
        FailureCase{"vanished_before_open", kGood, {}, 0, 2, 0, 2, "File not found.", false},
        FailureCase{"too_many_open_files", kGood, {}, 0, 24, 0, 4, "Too many open files.", false},
        FailureCase{"close_fails_after_result", kGood, {}, 0, 0, 28, 101, "Disk full.", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumberQueryFailureTest, MalformedRecordAfterTheMatchIsNeverRead) {
  MemoryFiles files(kGood + "13O0000 1300999 x\r\n", Faults{.block = 16});
  FakeWindow window("13912345678");
  EXPECT_EQ(run_number_query(window, files), QueryOutcome::kFound);
  EXPECT_EQ(files.counts.closed, 1);
}

TEST(NumberQueryFailureTest, RealFileVanishingBeforeTheOpenIsFileNotFound) {
  TempDir dir;
  class VanishingFiles final : public DataFileSystem {
   public:
    explicit VanishingFiles(std::filesystem::path p) : path_(std::move(p)) {}
    std::optional<std::string> find_data_file() override {
      auto found = find_data_file_in(path_);
      std::filesystem::remove(path_ / "pevro.dat");
      return found;
    }
    std::unique_ptr<ByteSource> open(const std::string& p) override { return open_data_file(p); }

   private:
    std::filesystem::path path_;
  } files(dir.path());
  dir.write("pevro.dat", kGood);
  FakeWindow window("13912345678");
  try {
    run_number_query(window, files);
    FAIL();
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.code(), 2);
  }
}

TEST(IoFailureTest, MessagesAndTheDisplaysFullStop) {
  const std::pair<int, const char*> table[] = {
      {2, "File not found"},        {3, "Invalid filename"}, {4, "Too many open files"},
      {5, "File access denied"},    {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {32, "I/O error 32"}};
  for (const auto& [code, message] : table) EXPECT_EQ(io_failure_message(code), message);
  EXPECT_EQ(error_display_text("Disk full"), "Disk full.");
  EXPECT_EQ(error_display_text("Disk full."), "Disk full.");
  EXPECT_EQ(error_display_text("Odd!"), "Odd!");      // "!" sorts before "."
  EXPECT_EQ(error_display_text("I/O error 5"), "I/O error 5.");
  EXPECT_EQ(error_display_text(""), "");
}

TEST(IoFailureTest, ErrnoMapsOntoTheTable) {
  const std::pair<int, int> table[] = {{ENOENT, 2}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
                                       {EACCES, 5}, {EPERM, 5},        {ENOSPC, 101}, {EIO, EIO}};
  for (const auto& [err, code] : table) EXPECT_EQ(IoFailure::from_errno(err).code(), code) << err;
  EXPECT_STREQ(IoFailure::from_errno(EIO).what(), "I/O error 5");
  EXPECT_STREQ(IoFailure::from_errno(EACCES).what(), "File access denied");
}

}  // namespace
}  // namespace pevro
