// Any bytes as a phone.dat file: loaded from a stream a few bytes at a time,
// they come whole or are refused by their head as the reader refuses them;
// the reader never reads outside them (the sanitizers watch), either
// refuses with a place inside the file or returns
// a sorted index of 7-digit prefixes with known card types (and has the
// marks import's format table knows the layout by), each record held once
// and all of them together no larger than the file, and what it returns,
// written out again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "import/phonedat_file.h"
#include "memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pevro::tools;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Result<PhoneDat, PhoneDatError> read = read_phonedat(bytes);
  pevro::testing::MemorySource source{std::string(bytes), 5};
  const Result<std::string, PhoneDatError> loaded = load_phonedat(source);
  if (loaded) {
    FUZZ_CHECK(*loaded == bytes);
  } else {
    FUZZ_CHECK(!read && read.failure().message == loaded.failure().message);
  }
  if (!read) {
    FUZZ_CHECK(read.failure().byte_offset <= size);
    FUZZ_CHECK(!read.failure().message.empty());
    return 0;
  }
  const PhoneDat& dat = *read;
  // A file the reader takes has every mark the format table knows it by.
  FUZZ_CHECK(looks_like_phonedat(bytes));
  FUZZ_CHECK(dat.version.size() == 4);
  FUZZ_CHECK(!dat.entries.empty());
  FUZZ_CHECK(dat.entries.size() * kPhoneDatEntrySize + kPhoneDatHeadSize <= size);
  std::size_t text_bytes = 0;
  for (const PhoneDatRecord& r : dat.records) {
    for (const std::string* text : {&r.province, &r.city, &r.zip, &r.area_code}) {
      FUZZ_CHECK(text->find('|') == std::string::npos);
      FUZZ_CHECK(text->find('\0') == std::string::npos);
      text_bytes += text->size();
    }
  }
  FUZZ_CHECK(text_bytes <= size);
  const auto rows_of = [](const PhoneDat& d) {
    std::vector<PhoneDatRow> rows;
    for (const PhoneDatEntry& e : d.entries) {
      FUZZ_CHECK(e.record < d.records.size());
      const PhoneDatRecord& r = d.records[e.record];
      rows.push_back({e.prefix, e.card_type, r.province, r.city, r.zip, r.area_code});
    }
    return rows;
  };
  const std::vector<PhoneDatRow> rows = rows_of(dat);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(rows[i].prefix >= 1000000 && rows[i].prefix <= 9999999);
    FUZZ_CHECK(i == 0 || rows[i - 1].prefix < rows[i].prefix);
    FUZZ_CHECK(!phonedat_card_type(rows[i].card_type).empty());
  }

  const Result<PhoneDat, PhoneDatError> read_again = read_phonedat(write_phonedat(dat.version, rows));
  FUZZ_CHECK(read_again.ok());
  FUZZ_CHECK(read_again->version == dat.version);
  const std::vector<PhoneDatRow> again = rows_of(*read_again);
  FUZZ_CHECK(again.size() == rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PhoneDatRow& a = rows[i];
    const PhoneDatRow& b = again[i];
    FUZZ_CHECK(a.prefix == b.prefix && a.card_type == b.card_type && a.province == b.province && a.city == b.city &&
               a.zip == b.zip && a.area_code == b.area_code);
  }
  return 0;
}
