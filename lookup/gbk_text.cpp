#include "gbk_text.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "byte_words.h"
#include "utf8_text.h"

namespace pevro {
namespace {

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kTrailSpan = 0xFF - kFirstTrail;  // 0x40..0xFE

bool is_lead(unsigned char c) { return c >= kFirstLead && c <= kLastLead; }
bool is_trail(unsigned char c) { return c >= kFirstTrail && c != 0x7F && c != 0xFF; }

// The two-byte half of code page 936 both ways, read once from glibc's own
// CP936 table. Each entry maps one way only if glibc's table did; it has none
// that do, which the round-trip test holds it to.
class Cp936Table {
 public:
  Cp936Table() : decode_{}, encode_(std::make_unique<std::array<std::uint16_t, 0x10000>>()) {
    encode_->fill(0);
    iconv_t cd = ::iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot read code page 936");
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (unsigned trail = kFirstTrail; trail <= 0xFE; ++trail) {
        if (!is_trail(static_cast<unsigned char>(trail))) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[4];
        char* src = in;
        char* dst = reinterpret_cast<char*>(out);
        std::size_t in_left = 2;
        std::size_t out_left = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &src, &in_left, &dst, &out_left) == static_cast<std::size_t>(-1) || in_left != 0 ||
            out_left != 2)
          continue;  // unmapped, or outside the Basic Multilingual Plane (CP936 has none there)
        const char16_t unit = static_cast<char16_t>(out[0] | (out[1] << 8));
        if (unit < 0x80 || (unit >= 0xD800 && unit <= 0xDFFF)) continue;
        decode_[index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = unit;
        (*encode_)[unit] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    ::iconv_close(cd);
  }

  // 0 when the pair is not mapped.
  char16_t decode(unsigned char lead, unsigned char trail) const { return decode_[index(lead, trail)]; }
  // 0 when the character is not held.
  std::uint16_t encode(char32_t c) const { return c < 0x10000 ? (*encode_)[c] : 0; }

 private:
  static std::size_t index(unsigned char lead, unsigned char trail) {
    return (lead - kFirstLead) * kTrailSpan + (trail - kFirstTrail);
  }

  std::array<char16_t, (kLastLead - kFirstLead + 1) * kTrailSpan> decode_;
  std::unique_ptr<std::array<std::uint16_t, 0x10000>> encode_;
};

const Cp936Table& table() {
  static const Cp936Table instance;
  return instance;
}

}  // namespace

std::size_t gbk_char_length(std::string_view bytes, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(bytes[at]);
  if (c < 0x80) return 1;
  if (!is_lead(c) || at + 1 >= bytes.size()) return 0;
  const unsigned char t = static_cast<unsigned char>(bytes[at + 1]);
  return is_trail(t) && table().decode(c, t) != 0 ? 2 : 0;
}

std::size_t first_invalid_gbk(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = gbk_char_length(bytes, i);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

std::string gbk_to_utf8(std::string_view gbk) {
  if (byte_words::is_ascii(gbk)) return std::string(gbk);
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (std::size_t i = 0; i < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (gbk_char_length(gbk, i) == 2) {
      append_utf8_char(out, table().decode(c, static_cast<unsigned char>(gbk[i + 1])));
      i += 2;
      continue;
    }
    out += kReplacementCharacter;
    // An unmapped pair is one unknown character; but an ASCII byte after a
    // lone lead byte is text of its own, and so is a byte that cannot trail.
    const bool pair = is_lead(c) && i + 1 < gbk.size() && static_cast<unsigned char>(gbk[i + 1]) >= 0x80 &&
                      is_trail(static_cast<unsigned char>(gbk[i + 1]));
    i += pair ? 2 : 1;
  }
  return out;
}

std::optional<Unencodable> first_unencodable(std::string_view utf8) {
  std::size_t character = 0;
  for (std::size_t i = 0; i < utf8.size(); ++character) {
    const Utf8Char u = decode_utf8_char(utf8, i);
    if (u.length == 0) return Unencodable{i, character, 0, true};
    if (u.code_point >= 0x80 && table().encode(u.code_point) == 0)
      return Unencodable{i, character, u.code_point, false};
    i += u.length;
  }
  return std::nullopt;
}

bool utf8_to_gbk(std::string_view utf8, std::string& out) {
  out.clear();
  if (byte_words::is_ascii(utf8)) {
    out.assign(utf8);
    return true;
  }
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char u = decode_utf8_char(utf8, i);
    if (u.length == 0) return false;
    i += u.length;
    if (u.code_point < 0x80) {
      out += static_cast<char>(u.code_point);
      continue;
    }
    const std::uint16_t code = table().encode(u.code_point);
    if (code == 0) return false;
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return true;
}

}  // namespace pevro
