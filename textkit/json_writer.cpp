#include "json_writer.h"

namespace pevro::json {
namespace {

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == 0x7F; }

}  // namespace

void append_escaped(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Plain runs are copied whole: most text has nothing to escape.
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (!needs_escape(c)) continue;
    out.append(utf8.data() + run, i - run);
    run = i + 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out.append(utf8.data() + run, utf8.size() - run);
}

void append_string(std::string& out, std::string_view utf8) {
  out += '"';
  append_escaped(out, utf8);
  out += '"';
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;
  const std::uint64_t bit = std::uint64_t{1} << (depth_ - 1);
  if (has_items_ & bit) out_ += ',';
  has_items_ |= bit;
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  ++depth_;
  has_items_ &= ~(std::uint64_t{1} << (depth_ - 1));
}

Writer& Writer::begin_object() {
  open('{');
  return *this;
}

Writer& Writer::begin_array() {
  open('[');
  return *this;
}

Writer& Writer::end_object() {
  --depth_;
  out_ += '}';
  return *this;
}

Writer& Writer::end_array() {
  --depth_;
  out_ += ']';
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_string(out_, name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::value(std::string_view utf8) {
  before_value();
  append_string(out_, utf8);
  return *this;
}

Writer& Writer::value(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

Writer& Writer::null_value() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::raw_members(std::string_view rendered) {
  if (rendered.empty()) return *this;
  before_value();
  out_ += rendered;
  return *this;
}

}  // namespace pevro::json
