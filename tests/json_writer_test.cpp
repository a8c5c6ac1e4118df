#include "json_writer.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  pevro::json::append_escaped(out, text);
  return out;
}

TEST(JsonWriterTest, EscapesQuotesBackslashesAndControlCharactersOnly) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {"plain 13800138000", "plain 13800138000"},
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"/", "/"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\t\n\r", "\\u0009\\u000a\\u000d"},
      {"\x1f\x7f", "\\u001f\\u007f"},
      {" ~", " ~"},
      {"中国移动\"x\"", "中国移动\\\"x\\\""},  // multi-byte text is copied as it is
      {"\xF0\x9F\x93\x9E", "\xF0\x9F\x93\x9E"},
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.text), c.want) << c.want;

  // Every other byte passes unchanged, in a run of its own and between escapes.
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == '"' || b == '\\' || b == 0x7F) continue;
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(escaped(one + "\n" + one), one + "\\u000a" + one) << b;
  }

  std::string quoted = "x";
  pevro::json::append_string(quoted, "a\"b");
  EXPECT_EQ(quoted, "x\"a\\\"b\"");
}

TEST(JsonWriterTest, PlacesCommasAndColonsThroughNesting) {
  std::string out;
  pevro::json::Writer w(out);
  w.begin_object()
      .member("file", "pevro.dat")
      .key("findings")
      .begin_array()
      .begin_object()
      .member("line", 3)
      .member("severity", "error")
      .end_object()
      .begin_object()
      .end_object()
      .begin_array()
      .end_array()
      .value("x")
      .end_array()
      .member("records", std::numeric_limits<std::uint64_t>::max())
      .member("delta", -7)
      .member("clean", false)
      .member("k\"ey", true)
      .end_object();
  EXPECT_EQ(out,
            R"({"file":"pevro.dat","findings":[{"line":3,"severity":"error"},{},[],"x"],)"
            R"("records":18446744073709551615,"delta":-7,"clean":false,"k\"ey":true})");
}

TEST(JsonWriterTest, SplicesMembersRenderedOnce) {
  std::string members;
  pevro::json::Writer(members, pevro::json::Writer::InsideObject{}).member("a", "1").member("b", 2);
  EXPECT_EQ(members, R"("a":"1","b":2)");

  const auto line = [&](bool with_first, bool with_last) {
    std::string out;
    pevro::json::Writer w(out);
    w.begin_object();
    if (with_first) w.member("input", "x");
    w.raw_members(members).raw_members("");
    if (with_last) w.member("z", 0);
    w.end_object();
    return out;
  };
  EXPECT_EQ(line(true, true), R"({"input":"x","a":"1","b":2,"z":0})");
  EXPECT_EQ(line(false, false), R"({"a":"1","b":2})");
  EXPECT_EQ(line(false, true), R"({"a":"1","b":2,"z":0})");
}

}  // namespace
