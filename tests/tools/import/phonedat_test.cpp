// The phone.dat reader on small hand-built files: a good one, and each kind
// of damage refused with its place, never read past the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/phonedat_file.h"
#include "import/phonedat_reader.h"

namespace pevro::tools {
namespace {

PhoneDatRow entry(std::int32_t prefix, std::uint8_t card, std::string province, std::string city,
                    std::string area_code) {
  PhoneDatRow e;
  e.prefix = prefix;
  e.card_type = card;
  e.province = std::move(province);
  e.city = std::move(city);
  e.zip = "100000";
  e.area_code = std::move(area_code);
  return e;
}

const std::vector<PhoneDatRow> kGood{
    entry(1300000, 2, "北京", "北京", "010"),        entry(1300001, 2, "北京", "北京", "010"),
    entry(1300002, 2, "北京", "北京", "010"),        entry(1300004, 2, "北京", "北京", "010"),
    entry(1340000, 1, "广东", "深圳", "0755"),       entry(1700000, 4, "广东", "深圳", "0755"),
    entry(1920000, 7, "", "", ""),                   entry(1920001, 8, "广西壮族自治区", "南宁", "0771"),
};

std::vector<std::string> lines_of(const ImportResult& r) {
  std::vector<std::string> lines;
  for (const RangeLine& range : r.ranges)
    lines.push_back(std::to_string(range.low) + " " + std::to_string(range.high) + " " + r.regions[range.region]);
  return lines;
}

TEST(PhoneDat, GoodFileBecomesMergedRanges) {
  const std::string bytes = write_phonedat("2302", kGood);
  const Result<PhoneDat, PhoneDatError> dat = read_phonedat(bytes);
  ASSERT_TRUE(dat.ok()) << dat.failure().message;
  EXPECT_EQ(dat->version, "2302");
  ASSERT_EQ(dat->entries.size(), kGood.size());
  const PhoneDatRecord& shenzhen = dat->records[dat->entries[4].record];
  EXPECT_EQ(shenzhen.city, "深圳");
  EXPECT_EQ(shenzhen.zip, "100000");

  const ImportResult r = import_phonedat(*dat);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(lines_of(r), (std::vector<std::string>{
                             "1300000 1300002 北京 北京 010 中国联通",
                             "1300004 1300004 北京 北京 010 中国联通",
                             "1340000 1340000 广东 深圳 0755 中国移动",
                             "1700000 1700000 广东 深圳 0755 中国电信虚拟运营商",
                             "1920000 1920000 未知 未知 未知 中国广电",
                             "1920001 1920001 广西 南宁 0771 中国广电虚拟运营商",
                         }));
  EXPECT_EQ(r.renamed.shortened_provinces.at("广西壮族自治区"), 1u);
  EXPECT_EQ(r.filled_unknown, 1u);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Damage {
  const char* name;
  std::string bytes;
  std::int64_t entry;          // index position named, -1 for the head
  const char* message_start;
};

TEST(PhoneDat, DamageIsRefusedWithItsPlace) {
  const std::string good = write_phonedat("2302", kGood);
  const std::size_t index = good.size() - kGood.size() * kPhoneDatEntrySize;
  auto at_entry = [&](std::size_t i) { return index + i * kPhoneDatEntrySize; };
  auto with = [&](auto change) {
    std::string b = good;
    change(b);
    return b;
  };
  const Damage cases[] = {
      {"shorter than its head", good.substr(0, 7), -1, "the file has 7 bytes"},
      {"version not digits", with([](std::string& b) { b[2] = 'x'; }), -1, "the version"},
      {"index offset past the end", with([&](std::string& b) { put32(b, 4, static_cast<std::uint32_t>(b.size() + 1)); }),
       -1, "the index offset"},
      {"index offset inside the head", with([](std::string& b) { put32(b, 4, 3); }), -1, "the index offset"},
      {"a partial entry at the end", good.substr(0, good.size() - 4), 7, "the index ("},
      {"no entries", good.substr(0, index), 0, "the index holds no entries"},
      {"record offset past the end", with([&](std::string& b) { put32(b, at_entry(2) + 4, 0xFFFFFFF0u); }), 2,
       "the record offset"},
      {"record offset inside the index", with([&](std::string& b) { put32(b, at_entry(2) + 4, static_cast<std::uint32_t>(index)); }),
       2, "the record offset"},
      {"record offset inside a record", with([&](std::string& b) { put32(b, at_entry(2) + 4, 9); }), 2,
       "the record offset 9 lies inside a record"},
      {"record without its NUL", with([&](std::string& b) { b[index - 1] = 'x'; }), 7, "the record at offset"},
      {"record of three texts", write_phonedat("2302", {entry(1300000, 1, "北京", "北京|010", "")}), 0,
       "the record at offset"},
      {"unsorted index", with([&](std::string& b) { put32(b, at_entry(3), 1200000); }), 3, "the prefix 1200000 follows"},
      {"prefix twice", with([&](std::string& b) { put32(b, at_entry(1), 1300000); }), 1, "the prefix 1300000 repeats"},
      {"prefix not 7 digits", with([&](std::string& b) { put32(b, at_entry(0), 130000); }), 0, "the prefix 130000 is"},
      {"card type 0", with([&](std::string& b) { b[at_entry(5) + 8] = 0; }), 5, "the card type 0"},
      {"card type 9", with([&](std::string& b) { b[at_entry(5) + 8] = 9; }), 5, "the card type 9"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    // A copy of exactly the file's size, so a read past its end is an
    // AddressSanitizer report in the sanitizer build.
    const std::vector<char> exact(d.bytes.begin(), d.bytes.end());
    const Result<PhoneDat, PhoneDatError> dat = read_phonedat(std::string_view(exact.data(), exact.size()));
    ASSERT_FALSE(dat.ok());
    EXPECT_EQ(dat.failure().entry, d.entry);
    EXPECT_EQ(dat.failure().message.rfind(d.message_start, 0), 0u) << dat.failure().message;
    EXPECT_LE(dat.failure().byte_offset, d.bytes.size());
  }
}

// The marks import's format table knows the layout by: its head and a first
// entry the reader would take.
TEST(PhoneDat, LooksLikeOneOnlyWithItsHeadAndAGoodFirstEntry) {
  const std::string good = write_phonedat("2302", kGood);
  const std::size_t index = good.size() - kGood.size() * kPhoneDatEntrySize;
  std::string bad_card = good;
  bad_card[index + 8] = 0;
  EXPECT_TRUE(looks_like_phonedat(good));
  EXPECT_FALSE(looks_like_phonedat(good.substr(0, 7)));
  EXPECT_FALSE(looks_like_phonedat(good.substr(0, good.size() - 4)));
  EXPECT_FALSE(looks_like_phonedat(bad_card));
  EXPECT_FALSE(looks_like_phonedat("1380013,北京,北京,010,中国移动\n1380014,北京,北京,010,中国移动\n"));
}

TEST(PhoneDat, TextsTheDataFileCannotHoldAreProblemsOfTheirEntry) {
  const Result<PhoneDat, PhoneDatError> dat = read_phonedat(write_phonedat(
      "2302", {entry(1300000, 1, "北京", "北京", "010"), entry(1300001, 1, "北 京", "北京", "010"),
               entry(1300002, 1, "北京", "北京€", "010"), entry(1300003, 1, "北京", "北京", "10"),
               entry(1300004, 1, "\xFF", "北京", "010")}));
  ASSERT_TRUE(dat.ok());
  const ImportResult r = import_phonedat(*dat);
  // Each problem names its entry (counted from 1), then its prefix.
  const char* const places[] = {"index entry 2: prefix 1300001: ", "index entry 3: prefix 1300002: ",
                                "index entry 4: prefix 1300003: ", "index entry 5: prefix 1300004: "};
  ASSERT_EQ(r.problems.size(), std::size(places));
  for (std::size_t i = 0; i < std::size(places); ++i)
    EXPECT_EQ(r.problems[i].message.rfind(places[i], 0), 0u) << r.problems[i].message;
  EXPECT_EQ(lines_of(r), std::vector<std::string>{"1300000 1300000 北京 北京 010 中国移动"});
}

}  // namespace
}  // namespace pevro::tools
