// pevro: where a Chinese mobile number belongs (province, city, area code,
// card type), looked up offline in a local data file of number ranges.
//
//   #include <pevro/pevro.h>     // C++20
//   // link: pkg-config --cflags --libs pevro, or find_package(Pevro) and
//   // target_link_libraries(... Pevro::pevro)
//
//   const auto db = pevro::Database::open_default();
//   const pevro::Answer a = db->lookup("+86 138-0013-8000");
//   if (a.outcome == pevro::Outcome::found) std::cout << a.province << ' ' << a.city << '\n';
//
// Numbers are read as pevro-lookup reads a table's column: as people write
// them (+86, spaces, dashes, dots, parentheses, full-width digits) and as
// spreadsheets write them back (13800138000.0, ="13800138000",
// '13800138000, 1.3800138000E+10). The answers are the ones pevro-lookup
// writes for a table's column, number for number.
//
// Thread safety: every const member function of Database may be called
// from any number of threads at once, without locks; a batch call takes
// no lock and allocates nothing per number. Handle's get() and reload()
// may be called from any number of threads at once, with lookups going on.
//
// Lifetimes: a Database lives as long as a shared_ptr to it; the texts of
// its answers, infos and categories are its own and stay valid as long as
// it does. Keep the shared_ptr while using them.
//
// Errors: opening throws pevro::Error, whose what() is the message the
// programs print ("cannot open the data file /x/pevro.dat: File not found.").
// Lookups never throw: a number that is no mobile number is an answer
// (Outcome::rejected) with its reason. doc/api.md says all of this at length.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pevro {

// The library's version, the one the programs print ("1.12").
std::string_view version() noexcept;

// A data file that cannot be found, opened or read, with the message the
// programs print for it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a lookup came out. The names are the ones pevro-lookup writes in its
// outcome column (outcome_name).
enum class Outcome : std::uint8_t {
  found,       // a record covers the number: the four place fields are its
  not_found,   // no record covers it: the four fields are "未知"
  rejected,    // the text is no mobile number: `reason` says why
  data_error,  // the search reached a record that does not read: `reason` names its line
};

// "found", "not_found", "rejected", "data_error".
std::string_view outcome_name(Outcome outcome) noexcept;

struct Answer {
  Outcome outcome = Outcome::rejected;
  // UTF-8, decoded from the data file's GBK once, at open. Found: the
  // record's fields as the programs print them (a field the file writes as
  // 未知 is "未知"); not found: "未知" four times; otherwise empty.
  std::string_view province, city, area_code, card_type;
  // Empty unless rejected ("not a mobile number: ...") or data_error
  // ("data file line 12: Invalid numeric input").
  std::string_view reason;
};

// What a database was opened from.
struct Info {
  std::filesystem::path path;  // as given to open(), or as the search found it
  // The file's size and modification time, from the descriptor that was
  // read (fstat), and a fingerprint of its opening bytes: 64-bit FNV-1a over
  // the first 4,096 bytes (fewer in a shorter file). Together they tell
  // whether a file at the same path is still the one opened.
  std::uintmax_t size = 0;
  std::chrono::system_clock::time_point modified;
  std::uint64_t head_hash = 0;
  std::size_t records = 0;   // records read (up to a malformed one)
  std::size_t places = 0;    // distinct place texts among them
  std::size_t prefixes = 0;  // of the 1,000,000 mobile prefixes 1000000..1999999, how many are found
  // Clean: every record read. Otherwise `problem` names the first that did
  // not ("/x/pevro.dat:12: Invalid numeric input"), `problem_line` its line
  // (0 when the failure has none, such as a read error), and lookups that
  // reach it answer data_error; numbers that earlier records cover are found.
  // A file that fails at its first record and looks like a phone.dat file
  // is said to be one, with the command that converts it.
  bool clean = true;
  std::string problem;
  std::uint64_t problem_line = 0;
  // Empty, or what makes a file that reads answer wrongly, with the way to
  // set it right, as the programs warn of it: place names saved as UTF-8,
  // where a data file's text is GBK, so that they show as other characters.
  std::string warning;
};

// Where a data file is looked for when no path names one.
//   library:  $PEVRO_DATA; else pevro.dat in $XDG_DATA_HOME/pevro (by
//             default ~/.local/share/pevro); else the data set installed
//             with the library: PREFIX/share/pevro/pevro.dat for the prefix
//             it was built for, then /usr/share/pevro/pevro.dat, where the
//             Debian package puts it. A program's working folder and its
//             own folder mean nothing to a library, so they are not searched.
//   programs: pevro-lookup's order: $PEVRO_DATA; else pevro.dat in the
//             working folder; else the two places above. For a binding that
//             promises users the programs' behaviour.
// pevro.dat is matched in any letter case inside a folder. A file named by
// $PEVRO_DATA is the only place looked at when that variable is set and not
// empty: answers never silently come from another data set.
enum class SearchOrder : std::uint8_t { library, programs };

// The data file `order` finds. Throws Error when there is none, naming
// every place looked at ("no data file; looked for:\n  ...").
std::filesystem::path find_data_file(SearchOrder order = SearchOrder::library);

// The compact form of an answer, for bindings and column stores: one small
// integer per number, an index into Database::answers() and into each
// column's category codes. Codes are the database's own: the same number
// gets the same code every time, and two databases opened from the same
// bytes give the same codes.
using AnswerCode = std::uint32_t;

// The columns of an answer, as pevro-lookup writes them after a table's row.
enum class AnswerColumn : std::uint8_t { province, city, area_code, card_type, outcome, reason };

// A column as a categorical: its distinct values, and for each answer code
// the index of its value, or -1 where the answer leaves the column empty
// (place fields of a rejected number, the reason of a found one). The
// values of a place field are every value the data file holds for it, and
// "未知", sorted by their bytes; the outcome's are outcome_name()'s in the
// order of Outcome; the reason's are every reason a lookup can give. They
// are fixed for the database's lifetime, so the columns of many batches
// share them.
struct Categories {
  std::span<const std::string_view> values;
  std::span<const std::int32_t> codes;  // indexed by AnswerCode
};

namespace detail {
struct DatabaseState;
struct DatabaseAccess;
}  // namespace detail

class Database {
 public:
  // Reads, indexes and decodes the data file at `path`. Throws Error when it
  // is missing, is no regular file or cannot be opened or read from the
  // start. A file with a malformed record opens as the programs take it:
  // see Info::clean.
  static std::shared_ptr<const Database> open(const std::filesystem::path& path);
  // open(find_data_file(SearchOrder::library)).
  static std::shared_ptr<const Database> open_default();

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // One number as written.
  Answer lookup(std::string_view written) const noexcept;
  // One number held as an integer: the answer for its decimal digits as
  // text (lookup(std::to_string(number))), without making the text.
  Answer lookup(std::int64_t number) const noexcept;

  // Many at once: out[i] is the answer for in[i]. Throws
  // std::invalid_argument, writing nothing, when the sizes differ.
  void lookup(std::span<const std::string_view> in, std::span<Answer> out) const;
  void lookup(std::span<const std::int64_t> in, std::span<Answer> out) const;

  // The same lookups, writing only each answer's code.
  AnswerCode code(std::string_view written) const noexcept;
  AnswerCode code(std::int64_t number) const noexcept;
  void lookup_codes(std::span<const std::string_view> in, std::span<AnswerCode> out) const;
  void lookup_codes(std::span<const std::int64_t> in, std::span<AnswerCode> out) const;

  // The answer of every code: answers()[code(x)] == lookup(x).
  std::span<const Answer> answers() const noexcept;
  // A column of the answers as a categorical.
  Categories categories(AnswerColumn column) const noexcept;

  const Info& info() const noexcept;

 private:
  friend struct detail::DatabaseAccess;
  explicit Database(std::unique_ptr<const detail::DatabaseState> state);

  std::unique_ptr<const detail::DatabaseState> state_;
};

// A database that a long-running program can replace while it answers:
// each get() gives the database of the moment, which stays whole for as
// long as the caller holds it.
class Handle {
 public:
  // Opens `path` as Database::open does (and throws as it does).
  explicit Handle(const std::filesystem::path& path);
  // Starts from a database already open; throws std::invalid_argument when
  // it is null.
  explicit Handle(std::shared_ptr<const Database> database);

  std::shared_ptr<const Database> get() const;

  // Opens `path`, and only when it opened and is clean (every record read)
  // puts it in the old one's place, at once for every later get(): true.
  // Otherwise the old database stays and `*why` (when given) says why:
  // false. Lookups never see a half-read file.
  bool reload(const std::filesystem::path& path, std::string* why = nullptr);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Database> current_;
};

}  // namespace pevro
