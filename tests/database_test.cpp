// The public library, through <pevro/pevro.h> alone where it can be: numbers
// as written and as integers, one at a time and in batches, against
// pevro-lookup --csv; the compact codes and their categories; what open
// says of a file; where the data file is looked for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <set>

#include "child_process.h"
#include "csv_reader.h"
#include "pevro/pevro.h"
#include "pevro_version.h"
#include "string_source.h"
#include "test_files.h"

namespace pevro {
namespace {

using testing::gbk;
using testing::TempDir;

// Four records of the usual form, then a record of one field and one whose
// text holds a tab and more spaces than four fields need.
const std::string kFixture = "1380013 1380013 " + gbk("北京 北京 010 中国移动") + "\r\n" +
                             "1390000 1399999 " + gbk("上海 上海 021 中国联通") + "\r\n" +
                             "1700000 1709999 " + gbk("未知 未知 未知 中国移动虚拟运营商") + "\r\n" +
                             "1300000 1300999 A\tB C D E F\r\n" + "1350000 1350000 " + gbk("江苏") + "\r\n";

struct Expected {
  std::string written;
  Outcome outcome;
  std::string place;   // the four fields joined by '|'
  std::string reason;  // a part of it
};

std::string place_of(const Answer& a) {
  return std::string(a.province) + "|" + std::string(a.city) + "|" + std::string(a.area_code) + "|" +
         std::string(a.card_type);
}

TEST(DatabaseTest, LooksUpNumbersAsPeopleAndSpreadsheetsWriteThem) {
  TempDir dir;
  const auto db = Database::open(dir.write("pevro.dat", kFixture));
  const Expected cases[] = {
      {"13800138000", Outcome::found, "北京|北京|010|中国移动", ""},
      {"+86 138-0013-8000", Outcome::found, "北京|北京|010|中国移动", ""},
      {"(138) 0013 8000", Outcome::found, "北京|北京|010|中国移动", ""},
      {"13800138000.0", Outcome::found, "北京|北京|010|中国移动", ""},
      {"=\"13912345678\"", Outcome::found, "上海|上海|021|中国联通", ""},
      {"'13912345678", Outcome::found, "上海|上海|021|中国联通", ""},
      {"1.3912345678E+10", Outcome::found, "上海|上海|021|中国联通", ""},
      {"008613912345678", Outcome::found, "上海|上海|021|中国联通", ""},
      {"１３９１２３４５６７８", Outcome::found, "上海|上海|021|中国联通", ""},
      {"17012345678", Outcome::found, "未知|未知|未知|中国移动虚拟运营商", ""},
      {"13000001234", Outcome::found, "A\tB|C|D|E F", ""},
      {"13500001234", Outcome::found, "江苏|||", ""},
      {"18612345678", Outcome::not_found, "未知|未知|未知|未知", ""},
      {"", Outcome::rejected, "|||", "no digits"},
      {"abc", Outcome::rejected, "|||", "character other than"},
      {"1.38001E+10", Outcome::rejected, "|||", "dropped digits"},
      {"13800138000.5", Outcome::rejected, "|||", "with a fraction"},
      {"+1 650 253 0000", Outcome::rejected, "|||", "country code other than +86"},
      {"23800138000", Outcome::rejected, "|||", "do not start with 1"},
      {"1380013800", Outcome::rejected, "|||", "not eleven digits"},
  };
  for (const Expected& c : cases) {
    const Answer a = db->lookup(c.written);
    EXPECT_EQ(a.outcome, c.outcome) << c.written;
    EXPECT_EQ(place_of(a), c.place) << c.written;
    if (c.reason.empty()) {
      EXPECT_EQ(a.reason, "") << c.written;
    } else {
      EXPECT_NE(a.reason.find(c.reason), std::string_view::npos) << c.written << ": " << a.reason;
    }
  }
  EXPECT_EQ(outcome_name(Outcome::not_found), "not_found");
  EXPECT_EQ(outcome_name(Outcome::data_error), "data_error");
}

// A CSV field as pevro-lookup reads it back: quoted when it must be.
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

TEST(DatabaseTest, AnswersAsPevroLookupCsvDoes) {
  TempDir dir;
  const auto db = Database::open(dir.write("pevro.dat", kFixture));
  std::vector<std::string> written = {
      "13800138000", "  13800138000 ", "138.0013.8000", "8613912345678", "+8613912345678", "+86 139 1234 5678",
      "139-1234-5678", "1.3912345678e10", "13912345678.00", "１７０１２３４５６７８", "13000001234", "13500009999",
      "19912345678", "00861391234567", "+861391234567", "86", "+", "1391234567８", "139 1234 5678 9", "1.0",
      "0", "-13800138000", "1e20", "nan", "13800138000\t", "\xEF\xBC\x8B" "8613800138000", "12345678901234567890",
      "(138)00138000", "＋86 138 0013 8000", "138001380000", "1380013800O", "=\"0086 13800138000\"", "'",
      "1.38E+10", "1.3800138000E+010", "1.3800138000E-10", "3.14", "13800138000.000000", "1380013800.0",
  };
  std::mt19937_64 rng(3);
  for (int i = 0; i < 200; ++i) written.push_back(std::to_string(13'000'000'000 + rng() % 7'000'000'000));
  std::string csv;
  for (const std::string& w : written) csv += csv_field(w) + "\n";
  dir.write("numbers.csv", csv);
  const testing::ChildRun run = testing::run_program(
      PEVRO_LOOKUP_EXE, {"--csv", "--data", (dir.path() / "pevro.dat").string(), "-i", (dir.path() / "numbers.csv").string()});
  ASSERT_EQ(run.status, 1) << run.err;  // some rows are refused

  StringSource source(run.out);
  CsvReader reader(source);
  CsvRecord record;
  std::vector<std::string_view> texts;
  for (const std::string& w : written) texts.push_back(w);
  std::vector<Answer> batch(texts.size());
  db->lookup(texts, batch);
  for (std::size_t row = 0; row < written.size(); ++row) {
    ASSERT_TRUE(reader.next(record)) << row;
    ASSERT_EQ(record.fields.size(), 7u) << record.text;
    const Answer a = db->lookup(written[row]);
    const std::string_view want[] = {a.province, a.city, a.area_code, a.card_type, outcome_name(a.outcome), a.reason};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(record.fields[i + 1], want[i]) << "row " << row << ": " << written[row];
    EXPECT_EQ(place_of(batch[row]), place_of(a));
    EXPECT_EQ(batch[row].reason, a.reason);
  }
  EXPECT_FALSE(reader.next(record));
}

TEST(DatabaseTest, IntegersAnswerAsTheirDigitsWritten) {
  TempDir dir;
  const auto db = Database::open(dir.write("pevro.dat", kFixture));
  std::vector<std::int64_t> numbers = {13800138000,     8613912345678, 13912345678,  18612345678,
                                       -13800138000,    0,             1,            1380013800,
                                       99999999999,     10000000000,   19999999999,  20000000000,
                                       861380013800000, 8613800138000, -1,           std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max()};
  std::mt19937_64 rng(5);
  for (int i = 0; i < 2000; ++i) numbers.push_back(static_cast<std::int64_t>(rng() >> (rng() % 64)));
  std::vector<Answer> batch(numbers.size());
  std::vector<AnswerCode> codes(numbers.size());
  db->lookup(numbers, batch);
  db->lookup_codes(numbers, codes);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const Answer as_text = db->lookup(std::to_string(numbers[i]));
    const Answer one = db->lookup(numbers[i]);
    for (const Answer& a : {one, batch[i], db->answers()[codes[i]], db->answers()[db->code(numbers[i])]}) {
      EXPECT_EQ(a.outcome, as_text.outcome) << numbers[i];
      EXPECT_EQ(place_of(a), place_of(as_text)) << numbers[i];
      EXPECT_EQ(a.reason, as_text.reason) << numbers[i];
    }
  }
  EXPECT_EQ(db->lookup(std::int64_t{8613912345678}).city, "上海");

  std::vector<Answer> short_out(numbers.size() - 1);
  EXPECT_THROW(db->lookup(numbers, short_out), std::invalid_argument);
  std::vector<std::string_view> texts(2);
  std::vector<AnswerCode> no_codes;
  EXPECT_THROW(db->lookup_codes(texts, no_codes), std::invalid_argument);
}

TEST(DatabaseTest, CategoriesDescribeEveryCode) {
  TempDir dir;
  const auto db = Database::open(dir.write("pevro.dat", kFixture + "1360000 13x bad\r\n"));
  const std::span<const Answer> answers = db->answers();
  const AnswerColumn place_columns[] = {AnswerColumn::province, AnswerColumn::city, AnswerColumn::area_code,
                                        AnswerColumn::card_type};
  for (const AnswerColumn column : place_columns) {
    const Categories c = db->categories(column);
    EXPECT_TRUE(std::is_sorted(c.values.begin(), c.values.end())) << static_cast<int>(column);
    EXPECT_EQ(std::set<std::string_view>(c.values.begin(), c.values.end()).size(), c.values.size());
    EXPECT_TRUE(std::find(c.values.begin(), c.values.end(), "未知") != c.values.end());
    // The same storage every time: categories never change under a caller.
    EXPECT_EQ(db->categories(column).values.data(), c.values.data());
  }
  const Categories outcome = db->categories(AnswerColumn::outcome);
  const Categories reason = db->categories(AnswerColumn::reason);
  EXPECT_EQ(std::vector<std::string_view>(outcome.values.begin(), outcome.values.end()),
            (std::vector<std::string_view>{"found", "not_found", "rejected", "data_error"}));
  EXPECT_EQ(reason.values.size(), 10u);  // nine refusals and this file's data error
  ASSERT_EQ(answers.size(), outcome.codes.size());
  std::set<Outcome> seen;
  for (AnswerCode code = 0; code < answers.size(); ++code) {
    const Answer& a = answers[code];
    seen.insert(a.outcome);
    const std::string_view fields[] = {a.province, a.city, a.area_code, a.card_type};
    for (std::size_t i = 0; i < 4; ++i) {
      const Categories c = db->categories(place_columns[i]);
      ASSERT_EQ(c.codes.size(), answers.size());
      const bool has_place = a.outcome == Outcome::found || a.outcome == Outcome::not_found;
      if (has_place) {
        ASSERT_GE(c.codes[code], 0);
        EXPECT_EQ(c.values[static_cast<std::size_t>(c.codes[code])], fields[i]);
      } else {
        EXPECT_EQ(c.codes[code], -1);
        EXPECT_EQ(fields[i], "");
      }
    }
    EXPECT_EQ(outcome.values[static_cast<std::size_t>(outcome.codes[code])], outcome_name(a.outcome));
    if (a.reason.empty()) {
      EXPECT_EQ(reason.codes[code], -1);
    } else {
      EXPECT_EQ(reason.values[static_cast<std::size_t>(reason.codes[code])], a.reason);
    }
  }
  EXPECT_EQ(seen.size(), 4u);
  // Every reason a lookup gives is among the values.
  for (const char* written : {"", "x", "1.38E+10", "3.5", "+1", "1", "23800138000", "1+", "1380013800.0", "13600001234"}) {
    const Answer a = db->lookup(written);
    ASSERT_FALSE(a.reason.empty()) << written;
    EXPECT_TRUE(std::find(reason.values.begin(), reason.values.end(), a.reason) != reason.values.end()) << written;
  }
}

TEST(DatabaseTest, MalformedRecordAnswersDataErrorWithItsLine) {
  TempDir dir;
  const std::filesystem::path path =
      dir.write("pevro.dat", "1380013 1380013 " + gbk("北京 北京 010 中国移动") + "\r\n\r\n" +
                                 "1390000 1399999 " + gbk("上海 上海 021 中国联通") + "\r\n" +
                                 "   1700000 17x0000 " + gbk("未知") + "\r\n" + "1300000 1309999 A B C D\r\n");
  const auto db = Database::open(path);
  const Info& info = db->info();
  EXPECT_FALSE(info.clean);
  EXPECT_EQ(info.problem_line, 4u);
  EXPECT_EQ(info.problem, path.string() + ":4: Invalid numeric input");
  EXPECT_EQ(info.records, 2u);
  EXPECT_EQ(db->lookup("13912345678").outcome, Outcome::found);  // before the bad record
  const Answer after = db->lookup("13000001234");
  EXPECT_EQ(after.outcome, Outcome::data_error);
  EXPECT_EQ(after.reason, "data file line 4: Invalid numeric input");
  EXPECT_EQ(place_of(after), "|||");
  EXPECT_EQ(db->lookup("abc").outcome, Outcome::rejected);  // a number is read first
}

TEST(DatabaseTest, InfoDescribesTheFileOpened) {
  TempDir dir;
  std::string text = kFixture;
  std::size_t records = 5;
  for (; text.size() < 5000; ++records) text += "1990000 1990000 " + gbk("广东 广州 020 中国电信") + "\r\n";
  const std::filesystem::path path = dir.write("pevro.dat", text);
  const auto db = Database::open(path);
  const Info& info = db->info();
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(info.path, path);
  EXPECT_EQ(info.size, text.size());
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::nanoseconds>(info.modified.time_since_epoch()).count(),
            std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec);
  // 64-bit FNV-1a of the opening 4,096 bytes.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : std::string_view(text).substr(0, 4096)) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  EXPECT_EQ(info.head_hash, hash);
  EXPECT_TRUE(info.clean);
  EXPECT_EQ(info.problem, "");
  EXPECT_EQ(info.records, records);
  EXPECT_EQ(info.places, 6u);
  EXPECT_EQ(info.prefixes, 1u + 10000 + 10000 + 1000 + 1 + 1);
  EXPECT_EQ(version(), kVersion);
}

TEST(DatabaseTest, OpenRefusesWhatCannotBeRead) {
  TempDir dir;
  const std::filesystem::path missing = dir.path() / "missing.dat";
  const std::filesystem::path fifo = dir.path() / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // What is there but is no file is named for what it is.
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {missing, "File not found."},
      {dir.path(), "it is a folder, not a regular file."},
      {fifo, "it is a FIFO, not a regular file."},
      {"/dev/null", "it is a character device, not a regular file."},
  };
  for (const auto& [path, why] : cases) {
    try {
      Database::open(path);
      ADD_FAILURE() << path << " opened";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot open the data file " + path.string() + ": " + why);
    }
  }
  EXPECT_THROW(Handle{missing}, Error);
  // A file that opens and fails to read (Linux gives EIO for the unmapped
  // first page of /proc/self/mem) is named with the line the reading stopped
  // on, not a count of records.
  try {
    Database::open("/proc/self/mem");
    ADD_FAILURE() << "/proc/self/mem opened";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "the data file /proc/self/mem cannot be read from line 1: I/O error 5.");
  }
}

// A file that opens but is something else than a data file of GBK text
// says what it is and how to set it right, as pevro-lookup says it.
TEST(DatabaseTest, InfoSaysWhatAMisleadingFileIs) {
  TempDir dir;
  const std::string phone_dat = "1702" + std::string("\x10\0\0\0", 4) + "x";  // a version, then a binary offset
  const std::filesystem::path binary = dir.write("data.bin", phone_dat);
  const std::filesystem::path utf8 = dir.write("utf8.dat", "1380013 1380013 北京 北京 010 中国移动\r\n");
  const std::filesystem::path plain = dir.write("pevro.dat", kFixture);

  const auto from_binary = Database::open(binary);
  const Info& phone = from_binary->info();
  EXPECT_FALSE(phone.clean);
  EXPECT_EQ(phone.problem, binary.string() + ":1: Invalid numeric input. " + binary.string() +
                               " looks like a phone.dat file; pevro-data import --format phonedat -o pevro.dat " +
                               binary.string() + " converts it");
  std::string why;
  EXPECT_FALSE(Handle(plain).reload(binary, &why));
  EXPECT_EQ(why, phone.problem);

  const auto from_utf8 = Database::open(utf8);
  EXPECT_TRUE(from_utf8->info().clean);
  EXPECT_EQ(from_utf8->info().warning,
            "the data file " + utf8.string() + " holds its place names in UTF-8, but a data file's text is GBK, so "
            "they show as other characters; convert it with iconv -f UTF-8 -t CP936 " + utf8.string() +
            " > pevro-gbk.dat");
  EXPECT_EQ(Database::open(plain)->info().warning, "");
}

// Runs `body` in a child with `env` set (null: unset) and `cwd` as its
// working folder, so that neither leaks into the other tests.
std::string in_child(const std::vector<std::pair<const char*, const char*>>& env, const std::filesystem::path& cwd,
                     const std::function<std::string()>& body) {
  const testing::ChildRun run = testing::run_in_child([&] {
    for (const auto& [name, value] : env) value ? ::setenv(name, value, 1) : ::unsetenv(name);
    std::filesystem::current_path(cwd);
    const std::string said = body();
    if (::write(STDOUT_FILENO, said.data(), said.size()) < 0) std::abort();
  });
  return run.out;
}

std::string found(SearchOrder order) {
  try {
    return find_data_file(order).string();
  } catch (const Error& e) {
    return e.what();
  }
}

TEST(DatabaseTest, FindsTheDataFileInItsOrder) {
  TempDir dir;
  const std::filesystem::path named = dir.write("named.dat", kFixture);
  std::filesystem::create_directories(dir.path() / "xdg" / "pevro");
  std::filesystem::create_directories(dir.path() / "work");
  std::filesystem::create_directories(dir.path() / "empty");
  const std::filesystem::path user = dir.write("xdg/pevro/PEVRO.DAT", kFixture);
  dir.write("work/pevro.dat", kFixture);
  const std::string xdg = (dir.path() / "xdg").string();
  const std::string no_xdg = (dir.path() / "empty").string();
  const std::filesystem::path work = dir.path() / "work";

  // $PEVRO_DATA first, and alone: a file it names that is missing is not
  // replaced by another.
  EXPECT_EQ(in_child({{"PEVRO_DATA", named.c_str()}, {"XDG_DATA_HOME", xdg.c_str()}}, work,
                     [] { return found(SearchOrder::library); }),
            named.string());
  const std::string gone = (dir.path() / "gone.dat").string();
  EXPECT_EQ(in_child({{"PEVRO_DATA", gone.c_str()}}, work, [] { return found(SearchOrder::programs); }),
            "no data file; looked for:\n  " + gone + " ($PEVRO_DATA)");
  // The user's data set before the installed one; the working folder only
  // in the programs' order, and there before the user's.
  EXPECT_EQ(in_child({{"PEVRO_DATA", nullptr}, {"XDG_DATA_HOME", xdg.c_str()}}, work,
                     [] { return found(SearchOrder::library); }),
            user.string());
  EXPECT_EQ(in_child({{"PEVRO_DATA", nullptr}, {"XDG_DATA_HOME", xdg.c_str()}}, work,
                     [] { return found(SearchOrder::programs); }),
            "./pevro.dat");
  // With none of them, the message names every place, as pevro-lookup does.
  const std::string none = in_child({{"PEVRO_DATA", ""}, {"XDG_DATA_HOME", no_xdg.c_str()}}, dir.path() / "empty",
                                    [] { return found(SearchOrder::programs); });
  if (!none.starts_with("no data file")) GTEST_SKIP() << "a data set is installed here: " << none;
  EXPECT_TRUE(none.starts_with("no data file; looked for:\n  pevro.dat in " + (dir.path() / "empty").string() +
                               " (current folder, any case)\n  pevro.dat in " + no_xdg +
                               "/pevro (your own data set, $XDG_DATA_HOME/pevro)\n  pevro.dat in "))
      << none;
  // The install prefix's data set, then the package's.
  EXPECT_NE(none.find("\n  pevro.dat in " PEVRO_PREFIX_DATA_FOLDER " (installed with the library)"), std::string::npos)
      << none;
  EXPECT_TRUE(none.ends_with("/usr/share/pevro (installed with the library)")) << none;
}

}  // namespace
}  // namespace pevro
