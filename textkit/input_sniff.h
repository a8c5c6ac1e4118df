// What a text input's opening bytes tell about all of it, decided before
// its first row is read so that every row is read the same way: a byte
// order mark (UTF-8, UTF-16 either way round, GB18030), a ZIP container
// (an .xlsx workbook, which is no text at all), or else whether the text is
// UTF-8 or, holding bytes that are not, GB18030 (which holds GBK, what
// spreadsheets on Chinese systems save).
//
// Text that is ASCII as far as the opening bytes go decides nothing: ASCII
// reads the same in both, and the first row that is not ASCII decides.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "input_encoding.h"

namespace pevro {

// How much of an input is looked at before its first row is read.
inline constexpr std::size_t kSniffBytes = std::size_t{1} << 20;
// The fewest opening bytes that can tell anything when the input pauses
// sooner (a pipe fed line by line): the longest byte order mark and the
// ZIP signature.
inline constexpr std::size_t kSniffTellingBytes = 4;

struct InputSniff {
  enum class Form {
    kText,     // bytes of an 8-bit encoding, read as `encoding` says
    kUtf16Le,  // UTF-16 by its byte order mark: to be transcoded first
    kUtf16Be,
    kZip,      // a ZIP container, such as an .xlsx workbook
  };
  Form form = Form::kText;
  // kUtf8 or kGbk once decided; nothing while the text is ASCII.
  std::optional<InputEncoding> encoding;
  // Bytes of a byte order mark at the start, not part of the text.
  std::size_t bom_size = 0;
  // The first line of UTF-8 text beyond ASCII and the first line that is
  // not UTF-8 in the opening bytes, from 1; 0 where there is none. Both:
  // the input mixes them, and is read as GB18030.
  std::size_t first_utf8_line = 0;
  std::size_t first_other_line = 0;

  bool mixed() const { return first_utf8_line != 0 && first_other_line != 0; }
};

// `opening` is the input's first bytes; `whole` says they are all of it
// (else the last character may be cut short, which is no fault).
InputSniff sniff_input(std::string_view opening, bool whole);

}  // namespace pevro
