#include "input_verdict.h"

#include <algorithm>

#include "byte_words.h"
#include "utf8_text.h"

namespace pevro {
namespace {

// Files people mistake for tables, known by their first bytes, each with
// the way to a table.
struct KnownKind {
  std::string_view signature;
  std::string_view refusal;
};
constexpr KnownKind kKnownKinds[] = {
    {"PK\x03\x04",
     "is a ZIP file, such as an .xlsx workbook, not text: make CSV of it first, e.g. xlsx2csv FILE.xlsx > FILE.csv "
     "(Debian package xlsx2csv)"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1",
     "is an Office file, such as an .xls workbook (Excel 97-2003, WPS), not text: make CSV of it first, e.g. "
     "xls2csv FILE.xls > FILE.csv (Debian package catdoc), or save it as CSV in the spreadsheet"},
    {"\x1F\x8B", "is compressed with gzip, not text: uncompress it first, e.g. gunzip -k FILE.gz"},
};

struct Mark {
  std::string_view bytes;
  InputVerdict::Form form;
  InputEncoding encoding;
  std::string_view name;
};
// Longest first where one starts another (none does today).
constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", InputVerdict::Form::kText, InputEncoding::kUtf8, "UTF-8"},
    {"\x84\x31\x95\x33", InputVerdict::Form::kText, InputEncoding::kGbk, "GB18030"},
    {"\xFF\xFE", InputVerdict::Form::kUtf16Le, InputEncoding::kUtf8, "UTF-16LE"},
    {"\xFE\xFF", InputVerdict::Form::kUtf16Be, InputEncoding::kUtf8, "UTF-16BE"},
};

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

// Line by line, so that a text mixing UTF-8 and other bytes is told apart
// from either.
void judge_lines(std::string_view text, bool whole, InputVerdict& verdict) {
  if (byte_words::is_ascii(text)) {
    // All of it ASCII: nothing else will come to decide.
    if (whole) verdict.encoding = InputEncoding::kUtf8;
    return;
  }
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size();) {
    ++line;
    const std::size_t lf = byte_words::find_any(text, start, '\n');
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    const std::string_view bytes = text.substr(start, end - start);
    start = end + 1;
    if (byte_words::is_ascii(bytes)) continue;
    const bool last_and_cut = lf == std::string_view::npos && !whole;
    if (is_valid_utf8(bytes) || (last_and_cut && utf8_but_cut_at_end(bytes))) {
      if (verdict.first_utf8_line == 0) verdict.first_utf8_line = line;
    } else if (verdict.first_other_line == 0) {
      verdict.first_other_line = line;
    }
  }
  verdict.encoding = verdict.first_other_line != 0 ? InputEncoding::kGbk : InputEncoding::kUtf8;
}

bool is_blank_unit(char32_t unit) { return unit == ' ' || unit == '\t' || unit == '\r'; }

// Whether the first line that is not blank holds a tab, the text read a
// code unit at a time: a byte in 8-bit text, two bytes in UTF-16. The
// separators are ASCII, and no byte of a GB18030 character's tail is.
bool first_row_holds_tab(std::string_view text, InputVerdict::Form form) {
  const std::size_t unit_size = form == InputVerdict::Form::kText ? 1 : 2;
  const auto unit_at = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(text[i]);
    if (unit_size == 1) return a;
    const auto b = static_cast<unsigned char>(text[i + 1]);
    return form == InputVerdict::Form::kUtf16Be ? (a << 8 | b) : (b << 8 | a);
  };
  bool blank = true, tab = false;
  for (std::size_t i = 0; i + unit_size <= text.size(); i += unit_size) {
    const char32_t unit = unit_at(i);
    if (unit == '\n') {
      if (!blank) return tab;
      tab = false;
      continue;
    }
    tab = tab || unit == '\t';
    blank = blank && is_blank_unit(unit);
  }
  return !blank && tab;
}

}  // namespace

std::optional<FilledLine> first_filled_line(std::string_view text) {
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf);
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; }))
      return FilledLine{number, line};
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  }
  return std::nullopt;
}

bool cuts_a_mark(std::string_view opening) {
  const auto cuts = [&](std::string_view mark) { return opening.size() < mark.size() && mark.starts_with(opening); };
  return std::any_of(std::begin(kKnownKinds), std::end(kKnownKinds), [&](const KnownKind& k) { return cuts(k.signature); }) ||
         std::any_of(std::begin(kMarks), std::end(kMarks), [&](const Mark& m) { return cuts(m.bytes); });
}

InputVerdict judge_opening(std::string_view opening, bool whole, const TextChoices& choices) {
  InputVerdict verdict;
  for (const KnownKind& kind : kKnownKinds) {
    if (!opening.starts_with(kind.signature)) continue;
    verdict.refusal = kind.refusal;
    return verdict;
  }
  if (!choices.decode) return verdict;
  if (choices.encoding == InputEncoding::kAuto) {
    for (const Mark& mark : kMarks) {
      if (!opening.starts_with(mark.bytes)) continue;
      verdict.form = mark.form;
      verdict.encoding = mark.encoding;
      verdict.bom_size = mark.bytes.size();
      break;
    }
  } else {
    // Read as named: only the named encoding's own mark is not text.
    verdict.encoding = choices.encoding;
    verdict.encoding_named = true;
    for (const Mark& mark : kMarks) {
      if (!opening.starts_with(mark.bytes)) continue;
      if (mark.form == InputVerdict::Form::kText && mark.encoding == choices.encoding) {
        verdict.bom_size = mark.bytes.size();
      } else {
        verdict.overridden_mark = mark.name;
      }
      break;
    }
  }
  const std::string_view text = opening.substr(verdict.bom_size);
  if (!verdict.encoding) judge_lines(text, whole, verdict);
  if (choices.table) {
    verdict.separator_named = choices.separator.has_value();
    verdict.separator = choices.separator.value_or(first_row_holds_tab(text, verdict.form) ? '\t' : ',');
  }
  return verdict;
}

}  // namespace pevro
