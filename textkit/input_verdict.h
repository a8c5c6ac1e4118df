// What an input's opening bytes (its first megabyte, or what came before it
// paused) tell about all of it, decided once, before its first row is read,
// so that every row is read the same way:
//
// - whether it is text at all: a ZIP container (an .xlsx workbook), or
//   another file that people take for a table and that is known by its
//   first bytes (an .xls workbook, a gzip file), is refused with what it is
//   and the way to a table. Other bytes are text that reads or does not,
//   row by row, as the readers say: a NUL in a cell is a cell's fault;
// - its form and encoding: a byte order mark (UTF-8, GB18030, UTF-16 either
//   way round, which is then made UTF-8), else UTF-8, or GB18030 (which
//   holds GBK, what spreadsheets on Chinese systems save) when a line is not
//   UTF-8. Text that is ASCII as far as it was looked at decides nothing:
//   ASCII reads the same in both, and its first bytes that are not ASCII
//   decide (encoding_rule.h);
// - a table's separator, where the command line names none: a tab when the
//   first line that is not blank holds one (Excel's "Unicode text", a TSV),
//   else a comma (a CSV, pandas' to_csv in any encoding).
//
// What the command line says wins over what the bytes suggest: a named
// encoding is read as named (a byte order mark of another encoding is then
// text, and said once), a named separator is used. Only a refusal stands
// whatever is named, since no option makes such bytes rows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "input_encoding.h"

namespace pevro {

// How much of an input is looked at before its first row is read.
inline constexpr std::size_t kOpeningBytes = std::size_t{1} << 20;
// The fewest opening bytes that can tell anything when the input pauses
// sooner (a pipe fed line by line): the longest byte order mark and the
// ZIP signature.
inline constexpr std::size_t kTellingBytes = 4;

// What the command line said about reading the input.
struct TextChoices {
  InputEncoding encoding = InputEncoding::kAuto;
  // The separator named (--csv, --tsv, --delimiter); nothing: the first
  // row's. Only looked for in a table.
  std::optional<char> separator{};
  bool table = true;  // false: lines, which have no separator
  // false: the rows are the bytes as they came, decoded by no one
  // (pevro-lookup under the window's rule); only what is no text is refused.
  bool decode = true;
};

struct InputVerdict {
  enum class Form {
    kText,     // bytes of an 8-bit encoding, read as `encoding` says
    kUtf16Le,  // UTF-16 by its byte order mark, made UTF-8 on the way
    kUtf16Be,
  };
  Form form = Form::kText;
  // Why the input is no text to read, worded to follow its name ("is a ZIP
  // file, ..."), with the way to a table; empty for text.
  std::string refusal;
  // How the rows read: kUtf8 or kGbk (GB18030) once settled by the command
  // line, a byte order mark or the text; nothing while the text was ASCII.
  // UTF-16 reads as UTF-8, into which it is made.
  std::optional<InputEncoding> encoding;
  bool encoding_named = false;  // the command line settled it
  // Bytes of a byte order mark at the start, not part of the text.
  std::size_t bom_size = 0;
  // The encoding of a byte order mark at the start that the encoding named
  // reads as text ("UTF-16LE"); empty where there is none.
  std::string_view overridden_mark;
  // The first line of UTF-8 text beyond ASCII and the first line that is
  // not UTF-8 in the opening bytes, from 1; 0 where there is none. Both:
  // the input mixes them, and is read as GB18030.
  std::size_t first_utf8_line = 0;
  std::size_t first_other_line = 0;
  // A table's separator, named or found; ',' for lines.
  char separator = ',';
  bool separator_named = false;

  bool refused() const { return !refusal.empty(); }
  bool utf16() const { return form != Form::kText; }
  bool mixed() const { return first_utf8_line != 0 && first_other_line != 0; }
};

// `opening` is the input's first bytes; `whole` says they are all of it
// (else the last character may be cut short, which is no fault).
InputVerdict judge_opening(std::string_view opening, bool whole, const TextChoices& choices);

// The first line of `text` that is not blank (bytes up to 0x20 only): a
// table's header or first row. Its number counts from 1; its bytes end
// before the LF.
struct FilledLine {
  std::size_t number = 0;
  std::string_view bytes;
};
std::optional<FilledLine> first_filled_line(std::string_view text);

// Whether `opening` is the start of a mark the verdict looks for (a
// workbook's, a byte order mark), but not all of it: an opening cut there
// by a pause is read on to the mark's end, or a workbook would pass for
// text and UTF-16 for GB18030.
bool cuts_a_mark(std::string_view opening);

}  // namespace pevro
