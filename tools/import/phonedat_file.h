// The binary "phone.dat" layout that several open number-location libraries
// share:
//   bytes 0-3   version, four ASCII digits ("2302")
//   bytes 4-7   offset of the first index entry, little-endian 32-bit
//   8..index    records "province|city|zip|area_code", each ended by NUL
//   index..end  entries of 9 bytes: the 7-digit prefix (LE int32), the
//               offset of its record from the start of the file (LE int32),
//               one byte of card type (1-8)
// The reader trusts nothing: every offset is checked against the file's
// size before it is followed, and the first fault refuses the whole file
// with its place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "common/failure.h"

namespace pevro::tools {

// A record's four texts, as the file has them (not yet checked as text).
struct PhoneDatRecord {
  std::string province;
  std::string city;
  std::string zip;
  std::string area_code;
};

struct PhoneDatEntry {
  std::int32_t prefix = 0;
  std::uint8_t card_type = 0;
  // The record its texts come from, numbered in the order the index first
  // names them: entries of one record have one number.
  std::uint32_t record = 0;
};

// An entry with its texts, as write_phonedat takes them.
struct PhoneDatRow {
  std::int32_t prefix = 0;
  std::uint8_t card_type = 0;
  std::string province;
  std::string city;
  std::string zip;
  std::string area_code;
};

// Why a file is refused, placed as a binary file is: by index entry and byte.
struct PhoneDatError {
  std::string message;
  std::int64_t entry = -1;      // index position (0-based), or -1 for the file's head
  std::uint64_t byte_offset = 0;  // where in the file the fault lies
};

// Each record is held once, however many entries share it: a record of
// megabytes named by a thousand entries costs its megabytes once. A record
// starts at the first byte after the head or after another record's NUL,
// so records never overlap either, and all of them together hold no more
// than the file.
struct PhoneDat {
  std::string version;
  std::vector<PhoneDatRecord> records;  // by PhoneDatEntry::record
  std::vector<PhoneDatEntry> entries;   // in index order
};

inline constexpr std::size_t kPhoneDatHeadSize = 8;
inline constexpr std::size_t kPhoneDatEntrySize = 9;

Result<PhoneDat, PhoneDatError> read_phonedat(std::string_view bytes);

// The most a phone.dat file is read to: its index holds at most one 9-byte
// entry per 7-digit prefix (9,000,000 of them, 81 MB), each with a record
// of a few dozen bytes at most; real files are a few megabytes. The layout
// is read whole (its index lies at its end), so this bounds what a pipe
// that never ends can cost.
inline constexpr std::size_t kMaxPhoneDatBytes = std::size_t{256} << 20;

// A phone.dat file's bytes from `source`, read whole: refused as soon as
// its head is not one (a text file, /dev/zero) or it runs past
// kMaxPhoneDatBytes. Throws what the source throws.
Result<std::string, PhoneDatError> load_phonedat(ByteSource& source);

// Whether `bytes` have the layout's marks: the head, an index that ends the
// file in whole entries, and a first entry the reader would take. A text
// file has them all only by chance.
bool looks_like_phonedat(std::string_view bytes);

// The card type's name (1 中国移动 ... 8 中国广电虚拟运营商), or "" for any
// other value.
std::string_view phonedat_card_type(std::uint8_t code);

// Writes rows in the layout, each with a record of its own (records with
// equal texts are shared). For tests and the fuzz target's round trip.
std::string write_phonedat(std::string_view version, const std::vector<PhoneDatRow>& rows);

}  // namespace pevro::tools
