#include "input_sniff.h"

#include "byte_words.h"
#include "utf8_text.h"

namespace pevro {
namespace {

struct Mark {
  std::string_view bytes;
  InputSniff::Form form;
  std::optional<InputEncoding> encoding;
};

// Longest first where one starts another (none does today).
constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", InputSniff::Form::kText, InputEncoding::kUtf8},
    {"\x84\x31\x95\x33", InputSniff::Form::kText, InputEncoding::kGbk},
    {"\xFF\xFE", InputSniff::Form::kUtf16Le, std::nullopt},
    {"\xFE\xFF", InputSniff::Form::kUtf16Be, std::nullopt},
};
constexpr std::string_view kZipSignature = "PK\x03\x04";

// Whether `line` is UTF-8 but for a character cut short at its very end, as
// the last line of a megabyte taken from a longer input may be.
bool utf8_but_cut_at_end(std::string_view line) {
  const std::size_t bad = first_invalid_utf8(line);
  if (bad == std::string_view::npos || !is_valid_utf8(line.substr(0, bad))) return false;
  const auto lead = static_cast<unsigned char>(line[bad]);
  const std::size_t needed = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                            : 0;
  const std::string_view rest = line.substr(bad + 1);
  if (needed == 0 || rest.size() + 1 >= needed) return false;
  for (const char c : rest) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

InputSniff sniff_input(std::string_view opening, bool whole) {
  InputSniff sniff;
  if (opening.starts_with(kZipSignature)) {
    sniff.form = InputSniff::Form::kZip;
    return sniff;
  }
  for (const Mark& mark : kMarks) {
    if (!opening.starts_with(mark.bytes)) continue;
    sniff.form = mark.form;
    sniff.encoding = mark.encoding;
    sniff.bom_size = mark.bytes.size();
    return sniff;
  }
  if (byte_words::is_ascii(opening)) {
    // All of it ASCII: nothing else will come to decide.
    if (whole) sniff.encoding = InputEncoding::kUtf8;
    return sniff;
  }
  // Line by line, so that a file mixing both is told apart from either.
  std::size_t line = 0;
  for (std::size_t start = 0; start < opening.size();) {
    ++line;
    const std::size_t lf = byte_words::find_any(opening, start, '\n');
    const std::size_t end = lf == std::string_view::npos ? opening.size() : lf;
    const std::string_view text = opening.substr(start, end - start);
    start = end + 1;
    if (byte_words::is_ascii(text)) continue;
    const bool last_and_cut = lf == std::string_view::npos && !whole;
    if (is_valid_utf8(text) || (last_and_cut && utf8_but_cut_at_end(text))) {
      if (sniff.first_utf8_line == 0) sniff.first_utf8_line = line;
    } else if (sniff.first_other_line == 0) {
      sniff.first_other_line = line;
    }
  }
  sniff.encoding = sniff.first_other_line != 0 ? InputEncoding::kGbk : InputEncoding::kUtf8;
  return sniff;
}

}  // namespace pevro
