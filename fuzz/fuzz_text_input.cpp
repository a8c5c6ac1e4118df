// Any bytes as an input both programs read through the text kit's one way
// in (textkit/text_input.h), under any choice of encoding and separator,
// from a file or a pipe that may pause. Held to:
//   - a refusal exactly for the files known by their first bytes, whatever
//     is named;
//   - the verdict on the opening holds for the whole text: UTF-8 exactly
//     when it is, and a pipe paused part-way never settles otherwise than
//     the whole would (it may only settle less);
//   - rows() gives the bytes after the byte order mark (8-bit text) or the
//     UTF-16 made UTF-8;
//   - text() is valid UTF-8 unless asked to pass bytes on as they are, the
//     same in any block size, stops only for a byte neither encoding reads
//     or to be read again, and read again is the whole read as GB18030;
//   - a named separator is the one used;
//   - rows as they came (pevro-lookup's plain mode under the window's
//     rule) are the input's bytes, all of them, once it is not refused;
//   - the first line that is not blank is one of the input's lines.
//
// Input layout: one control byte, then the input.
//   bits 0-1: encoding named (auto, utf-8, gbk), or rows as they came
//   bits 2-3: separator named (none, comma, tab, none); bit 4: lines
//   bits 5-6: block size (1, 7, 64, 4096); bit 7: a pipe that pauses
//             after the first third of the bytes
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "byte_words.h"
#include "fuzz_check.h"
#include "gb18030_text.h"
#include "memory_files.h"
#include "text_input.h"
#include "utf8_text.h"

namespace {

constexpr std::string_view kKnownKinds[] = {"PK\x03\x04", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "\x1F\x8B"};

std::string read_all(pevro::ByteSource& source) {
  std::string out;
  char buffer[11];
  for (std::size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

struct Reading {
  std::optional<pevro::InputVerdict> verdict;  // nothing: refused
  std::string text;
  bool again = false;    // read again whole as GB18030
  bool stopped = false;  // a byte neither reads, or could not be read again
};

Reading read_text(std::string_view bytes, const pevro::TextChoices& choices, std::size_t block, std::size_t pause_at,
                  std::size_t opening) {
  pevro::testing::PausingInput input(std::string(bytes), block, pause_at);
  const bool pipe = pause_at != SIZE_MAX;
  const pevro::TextOpening how{.bytes = opening};
  Reading r;
  std::optional<pevro::TextInput> text;
  try {
    text.emplace(input, "fuzz", choices, [&] { return !pipe && (input.rewind(), true); }, how);
  } catch (const pevro::InputRefused& refused) {
    FUZZ_CHECK(std::string_view(refused.what()).starts_with("fuzz is "));
    return r;
  }
  r.verdict = text->verdict();
  FUZZ_CHECK(text->separator() == r.verdict->separator);
  r.text = read_all(text->text(block));
  if (text->needs_reading_again()) {
    FUZZ_CHECK(!text->fault());
    r.again = text->read_again_as_gb18030();
    if (r.again) r.text = read_all(text->text());
  }
  if (r.again) FUZZ_CHECK(!text->needs_reading_again());  // read as GB18030 throughout
  r.stopped = text->fault().has_value() || (text->needs_reading_again() && !r.again);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (const std::optional<pevro::FilledLine> line = pevro::first_filled_line(bytes)) {
    const auto at = static_cast<std::size_t>(line->bytes.data() - bytes.data());
    FUZZ_CHECK(at + line->bytes.size() <= bytes.size() && line->bytes.find('\n') == std::string_view::npos);
    FUZZ_CHECK(line->number == 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n')));
    FUZZ_CHECK(at == 0 || bytes[at - 1] == '\n');
  }
  static constexpr pevro::InputEncoding kEncodings[] = {pevro::InputEncoding::kAuto, pevro::InputEncoding::kUtf8,
                                                        pevro::InputEncoding::kGbk, pevro::InputEncoding::kAuto};
  static constexpr std::optional<char> kSeparators[] = {std::nullopt, ',', '\t', std::nullopt};
  const pevro::TextChoices choices{.encoding = kEncodings[control & 3],
                                   .separator = kSeparators[(control >> 2) & 3],
                                   .table = (control & 0x10) == 0,
                                   .decode = (control & 3) != 3};
  static constexpr std::size_t kBlocks[] = {1, 7, 64, 4096};
  const std::size_t block = kBlocks[(control >> 5) & 3];
  const std::size_t pause_at = control & 0x80 ? bytes.size() / 3 : SIZE_MAX;
  // An opening smaller than the input, so the text goes on past it.
  const std::size_t opening = 16 + bytes.size() / 2;

  const Reading r = read_text(bytes, choices, block, pause_at, opening);
  const bool known_kind = std::any_of(std::begin(kKnownKinds), std::end(kKnownKinds),
                                      [&](std::string_view s) { return bytes.starts_with(s); });
  FUZZ_CHECK(!r.verdict == known_kind);
  if (!r.verdict) return 0;
  const pevro::InputVerdict& v = *r.verdict;
  if (!choices.decode) {
    FUZZ_CHECK(!v.encoding && !v.utf16() && v.bom_size == 0 && v.overridden_mark.empty());
    pevro::testing::PausingInput raw(std::string(bytes), block, pause_at);
    pevro::TextInput as_they_came(raw, "fuzz", choices, {}, pevro::TextOpening{.bytes = opening});
    FUZZ_CHECK(read_all(as_they_came.rows()) == bytes);
    return 0;
  }
  // A mark the named encoding overrides is one of the marks, and said.
  if (!v.overridden_mark.empty()) FUZZ_CHECK(v.encoding_named && v.bom_size == 0);
  if (choices.table && choices.separator) FUZZ_CHECK(v.separator == *choices.separator && v.separator_named);
  if (choices.encoding != pevro::InputEncoding::kAuto) FUZZ_CHECK(v.encoding == choices.encoding && v.encoding_named);

  // Read in the largest blocks, the text is the same (up to a stop, which
  // fails the reader whatever came before it); a pause may leave open what
  // the whole opening would settle, so only a file is held to it.
  const Reading file = read_text(bytes, choices, 4096, SIZE_MAX, opening);
  if (pause_at == SIZE_MAX) {
    FUZZ_CHECK(file.again == r.again && file.stopped == r.stopped);
    FUZZ_CHECK(r.stopped || file.text == r.text);
  }

  const bool as_is = v.utf16() || (v.encoding == pevro::InputEncoding::kUtf8 && (v.encoding_named || v.bom_size != 0));
  if (!as_is) FUZZ_CHECK(pevro::is_valid_utf8(r.text));
  if (r.again) {
    std::string whole;
    std::size_t bad = 0;
    bool cut = false;
    const bool decodes = pevro::gb18030_to_utf8(bytes.substr(v.bom_size), whole, bad, cut);
    FUZZ_CHECK(!decodes || r.text == whole);
  }

  // The whole input looked at: never read again, and the verdict of the
  // opening it settles is UTF-8 exactly when the text is.
  const Reading looked_at_whole = read_text(bytes, choices, 4096, SIZE_MAX, bytes.size() + 1);
  FUZZ_CHECK(!looked_at_whole.again);
  const pevro::InputVerdict& w = *looked_at_whole.verdict;
  if (!w.utf16() && !w.encoding_named && w.bom_size == 0) {
    const std::string_view text = bytes;
    FUZZ_CHECK(w.encoding == (pevro::is_valid_utf8(text) ? pevro::InputEncoding::kUtf8 : pevro::InputEncoding::kGbk));
    // A part settles nothing the whole does not: UTF-8 where the whole is
    // GB18030 only when what the part showed was UTF-8 all through.
    if (v.encoding == pevro::InputEncoding::kGbk) FUZZ_CHECK(w.encoding == pevro::InputEncoding::kGbk);
    if (!v.encoding) FUZZ_CHECK(pevro::byte_words::is_ascii(text.substr(0, std::min(text.size(), opening))) || pause_at != SIZE_MAX);
  }

  // rows(): the bytes after the mark, or UTF-16 made UTF-8.
  pevro::testing::PausingInput raw(std::string(bytes), block);
  pevro::TextInput rows(raw, "fuzz", choices, {}, pevro::TextOpening{.bytes = opening});
  const std::string given = read_all(rows.rows());
  if (!rows.verdict().utf16()) FUZZ_CHECK(given == bytes.substr(rows.verdict().bom_size));
  return 0;
}
