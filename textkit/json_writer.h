// JSON text for the programs' machine-readable output: strings escaped one
// way everywhere, and objects and arrays with their commas placed for the
// caller. Output goes straight into the caller's string so a batch can build
// many lines in one buffer.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace pevro::json {

// Appends `utf8` as the body of a JSON string, without quotes: '"' and '\'
// get a backslash, control characters and DEL become \u00XX, every other byte
// is copied as it is. The caller passes valid UTF-8 (sanitize_utf8 makes any
// bytes so), which then stays valid JSON.
void append_escaped(std::string& out, std::string_view utf8);

// The same with the quotes.
void append_string(std::string& out, std::string_view utf8);

// Writes one JSON value (objects and arrays nested up to 64 deep) into `out`.
// Inside an object, each value follows its key(); the writer puts the commas
// and colons in. It does not check the order of calls: that is the caller's
// code, not outside input.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // A writer that starts inside an object whose '{' is not its own: what it
  // writes is a list of members, for raw_members() of another writer. Lets a
  // caller render members that repeat (say, one place's fields) only once.
  struct InsideObject {};
  Writer(std::string& out, InsideObject) : out_(out), depth_(1) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);

  Writer& value(std::string_view utf8);
  Writer& value(const char* utf8) { return value(std::string_view(utf8)); }
  Writer& value(bool b);
  Writer& null_value();
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Writer& value(T number) {
    before_value();
    out_ += std::to_string(number);
    return *this;
  }

  template <typename T>
  Writer& member(std::string_view name, const T& v) {
    return key(name).value(v);
  }

  // Members rendered by an InsideObject writer, put into the open object.
  Writer& raw_members(std::string_view rendered);

 private:
  void before_value();
  void open(char bracket);

  std::string& out_;
  int depth_ = 0;
  // One bit per depth: whether the container already holds an item, so the
  // next one needs a comma.
  std::uint64_t has_items_ = 0;
  bool after_key_ = false;
};

}  // namespace pevro::json
