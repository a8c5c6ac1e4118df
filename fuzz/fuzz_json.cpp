// Any bytes as a typed text and a region text through the command line's
// printer. JSON output is one line of valid UTF-8 JSON that parses back to
// exactly the code points shown (the input made valid UTF-8, the fields
// decoded from GBK); tab-separated output is one line whose columns unescape
// (\\, \t, \r, \n and \xHH for the other control bytes) to the same texts.
// Only a rejected row gets a line on standard error.
//
// Input layout: a control byte, a parameter byte, the typed text's length,
// the typed text, then the region text.
//   control bits 0-2: the answer (found, not found, rejected, missing data,
//                     a table failure, an errno failure)
//   control bit 3:    tab-separated instead of JSON
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "answer_printer.h"
#include "indexed_lookup.h"
#include "byte_stream.h"
#include "first_match_index.h"
#include "gbk_text.h"
#include "utf8_text.h"
#include "io_failure.h"
#include "fuzz_check.h"
#include "memory_files.h"
#include "reference_rules.h"

namespace {

using pevro::testing::Faults;
using pevro::testing::MemorySource;
using CodePoints = std::u32string;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<CodePoints> decode_utf8(std::string_view s) {
  CodePoints out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t len;
    char32_t cp;
    if (lead < 0x80) {
      len = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      len = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      len = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      len = 4;
      cp = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + len > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) return std::nullopt;
      cp = cp << 6 | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out += cp;
    i += len;
  }
  return out;
}

// A small JSON reader for one flat object of strings and integers.
class JsonReader {
 public:
  using Value = std::variant<CodePoints, long long>;
  explicit JsonReader(std::string_view text) : s_(text) {}

  std::optional<std::map<std::string, Value>> object() {
    std::map<std::string, Value> members;
    ws();
    if (!eat('{')) return std::nullopt;
    ws();
    if (eat('}')) return finish(members);
    for (;;) {
      ws();
      const std::optional<CodePoints> key = string();
      if (!key) return std::nullopt;
      ws();
      if (!eat(':')) return std::nullopt;
      ws();
      std::optional<Value> value;
      if (peek() == '"') {
        if (auto str = string()) value = std::move(*str);
      } else {
        value = number();
      }
      if (!value) return std::nullopt;
      std::string ascii_key;
      for (const char32_t c : *key) {
        if (c >= 0x80) return std::nullopt;
        ascii_key += static_cast<char>(c);
      }
      if (!members.emplace(ascii_key, std::move(*value)).second) return std::nullopt;  // duplicate key
      ws();
      if (eat('}')) return finish(members);
      if (!eat(',')) return std::nullopt;
    }
  }

 private:
  std::optional<std::map<std::string, Value>> finish(std::map<std::string, Value>& members) {
    ws();
    if (pos_ != s_.size()) return std::nullopt;
    return std::move(members);
  }
  int peek() const { return pos_ < s_.size() ? static_cast<unsigned char>(s_[pos_]) : -1; }
  bool eat(char c) {
    if (peek() != static_cast<unsigned char>(c)) return false;
    ++pos_;
    return true;
  }
  void ws() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++pos_;
  }
  std::optional<unsigned> hex4() {
    if (pos_ + 4 > s_.size()) return std::nullopt;
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = pevro::reference::digit_value(static_cast<unsigned char>(s_[pos_++]), 16);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
  }
  std::optional<CodePoints> string() {
    if (!eat('"')) return std::nullopt;
    CodePoints out;
    for (;;) {
      const int c = peek();
      if (c < 0 || c < 0x20) return std::nullopt;  // unterminated, or a raw control character
      ++pos_;
      if (c == '"') return out;
      if (c != '\\') {
        if (c < 0x80) {
          out += static_cast<char32_t>(c);
          continue;
        }
        // A raw multi-byte character: decode exactly one.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (pos_ - 1 + len > s_.size()) return std::nullopt;
        const auto one = decode_utf8(s_.substr(pos_ - 1, len));
        if (!one || one->size() != 1) return std::nullopt;
        out += *one;
        pos_ += len - 1;
        continue;
      }
      const int e = peek();
      ++pos_;
      switch (e) {
        case '"': out += U'"'; break;
        case '\\': out += U'\\'; break;
        case '/': out += U'/'; break;
        case 'b': out += U'\b'; break;
        case 'f': out += U'\f'; break;
        case 'n': out += U'\n'; break;
        case 'r': out += U'\r'; break;
        case 't': out += U'\t'; break;
        case 'u': {
          const auto hi = hex4();
          if (!hi) return std::nullopt;
          if (*hi >= 0xDC00 && *hi <= 0xDFFF) return std::nullopt;
          if (*hi >= 0xD800 && *hi <= 0xDBFF) {
            if (!eat('\\') || !eat('u')) return std::nullopt;
            const auto lo = hex4();
            if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return std::nullopt;
            out += static_cast<char32_t>(0x10000 + ((*hi - 0xD800) << 10) + (*lo - 0xDC00));
          } else {
            out += static_cast<char32_t>(*hi);
          }
          break;
        }
        default: return std::nullopt;
      }
    }
  }
  std::optional<Value> number() {
    const std::size_t start = pos_;
    eat('-');
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return std::nullopt;
    }
    if (peek() == '.' || peek() == 'e' || peek() == 'E') return std::nullopt;  // codes are integers
    if (pos_ - start > 12) return std::nullopt;
    return std::stoll(std::string(s_.substr(start, pos_ - start)));
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

CodePoints points(std::string_view utf8) {
  const auto decoded = decode_utf8(utf8);
  FUZZ_CHECK(decoded.has_value());  // every text we print must already be valid UTF-8
  return *decoded;
}

std::string unescape_tsv(std::string_view column) {
  std::string out;
  for (std::size_t i = 0; i < column.size(); ++i) {
    if (column[i] != '\\') {
      out += column[i];
      continue;
    }
    FUZZ_CHECK(i + 1 < column.size());
    switch (column[++i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 'x': {  // any other control byte
        FUZZ_CHECK(i + 2 < column.size());
        const std::string hex(column.substr(i + 1, 2));
        FUZZ_CHECK(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
        const char byte = static_cast<char>(std::stoi(hex, nullptr, 16));
        FUZZ_CHECK((byte >= 0 && byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F);
        out += byte;
        i += 2;
        break;
      }
      default: pevro::fuzzing::fail("unknown escape in a column");
    }
  }
  return out;
}

void check_one_line(const std::string& out) {
  FUZZ_CHECK(!out.empty() && out.back() == '\n');
  FUZZ_CHECK(out.find('\n') == out.size() - 1);
  FUZZ_CHECK(decode_utf8(out).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t param = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string_view input = rest.substr(0, data[2]);
  const std::string_view region_bytes = rest.substr(input.size());

  // One record covering key 1 whose region text is the fuzzer's bytes (as the
  // reader takes them: up to a line end or 0x1A, lone CRs dropped).
  const std::string file = "1 1 " + std::string(region_bytes);
  MemorySource source(file, Faults{});
  const pevro::detail::DatabaseState database(source, "fuzz.dat");
  const pevro::FirstMatchIndex& index = database.index;
  FUZZ_CHECK(index.region_count() >= 1);  // region 0 is the first record's

  const pevro::IoFailure failure = (control & 7) == 4
                                       ? pevro::IoFailure(param % 2 ? 106 : param % 110)
                                       : pevro::IoFailure::from_errno(param);
  pevro::IndexedAnswer answer;
  switch (control & 7) {
    case 0: answer.outcome = pevro::QueryOutcome::kFound; answer.region = 0; break;
    case 1: answer.outcome = pevro::QueryOutcome::kNotFound; break;
    case 2: answer.outcome = pevro::QueryOutcome::kRejected; break;
    case 3: answer.outcome = pevro::QueryOutcome::kDataFileMissing; break;
    default: answer.failure = &failure; break;
  }
  // The fuzz target's own names for the five answers.
  enum class Kind { kFound, kNotFound, kRejected, kMissing, kIoFailure };
  const Kind kind = (control & 7) >= 4 ? Kind::kIoFailure : static_cast<Kind>(control & 7);

  // What the line must show, as UTF-8.
  const std::string shown_input = pevro::sanitize_utf8(input);
  if (decode_utf8(input)) FUZZ_CHECK(shown_input == input);  // valid text passes unchanged
  std::vector<std::string> fields;
  std::string message, caption;
  switch (kind) {
    case Kind::kFound:
      for (const std::string& field : pevro::reference::split(index.region(0))) {
        fields.push_back(pevro::gbk_to_utf8(field));
      }
      break;
    case Kind::kNotFound: fields.assign(4, "未知"); break;
    case Kind::kRejected: message = "输入错误"; caption = "请检查(号码要有效)"; break;
    case Kind::kMissing: message = "数据文件丢失"; caption = "请检查"; break;
    case Kind::kIoFailure: message = pevro::error_display_text(failure.what()); break;
  }

  const bool tsv = control & 8;
  pevro::cli::AnswerPrinter printer(tsv ? pevro::cli::Format::kTsv : pevro::cli::Format::kJson,
                                    std::span<const pevro::Answer>(database.answers).first(database.places));
  std::string out, diagnostics;
  printer.print(input, answer, out, diagnostics);
  check_one_line(out);
  // A rejected row is named on standard error; the data file's troubles
  // are said once for the run, not per row.
  if (kind == Kind::kRejected) {
    check_one_line(diagnostics);
  } else {
    FUZZ_CHECK(diagnostics.empty());
  }

  if (tsv) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    const std::string_view line(out.data(), out.size() - 1);
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      columns.push_back(unescape_tsv(line.substr(start, tab - start)));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    std::vector<std::string> want{shown_input};
    if (message.empty()) {
      want.insert(want.end(), fields.begin(), fields.end());
    } else {
      want.push_back(message);
    }
    FUZZ_CHECK(columns == want);
    return 0;
  }

  JsonReader reader(std::string_view(out.data(), out.size() - 1));
  const auto object = reader.object();
  FUZZ_CHECK(object.has_value());
  const auto text_of = [&](const char* key) -> CodePoints {
    const auto it = object->find(key);
    FUZZ_CHECK(it != object->end());
    FUZZ_CHECK(std::holds_alternative<CodePoints>(it->second));
    return std::get<CodePoints>(it->second);
  };
  FUZZ_CHECK(text_of("input") == points(shown_input));
  switch (kind) {
    case Kind::kFound:
    case Kind::kNotFound: {
      FUZZ_CHECK(object->size() == 6);
      FUZZ_CHECK(text_of("outcome") == (kind == Kind::kFound ? U"found" : U"not_found"));
      const char* keys[] = {"province", "city", "area_code", "card_type"};
      for (int k = 0; k < 4; ++k) FUZZ_CHECK(text_of(keys[k]) == points(fields[k]));
      break;
    }
    case Kind::kRejected:
    case Kind::kMissing:
      FUZZ_CHECK(object->size() == 4);
      FUZZ_CHECK(text_of("outcome") ==
                 (kind == Kind::kRejected ? U"rejected" : U"missing_data"));
      FUZZ_CHECK(text_of("message") == points(message));
      FUZZ_CHECK(text_of("caption") == points(caption));
      break;
    case Kind::kIoFailure: {
      FUZZ_CHECK(object->size() == 4);
      FUZZ_CHECK(text_of("outcome") == U"io_error");
      FUZZ_CHECK(text_of("message") == points(message));
      const auto code = object->find("code");
      FUZZ_CHECK(code != object->end() && std::holds_alternative<long long>(code->second));
      FUZZ_CHECK(std::get<long long>(code->second) == failure.code());
      break;
    }
  }
  return 0;
}
