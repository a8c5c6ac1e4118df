// How text is read past its opening, one rule for both ways of reading it:
// a block at a time into UTF-8 (import's tables, decoded_text.h) and a row
// at a time with the row's bytes kept (pevro-lookup's rows).
//
// The opening settles the encoding, or leaves it open while all it showed
// was ASCII (input_verdict.h). Open, the first text that is not ASCII
// settles it: UTF-8 when it is, else GB18030, which reads the ASCII before
// it the same way. Settled as UTF-8, text that is not UTF-8 is a fault of
// that text: a row is refused, and a stream, which has given out UTF-8
// already, can only be read again from the start as GB18030.
#pragma once

#include <optional>
#include <string_view>

#include "byte_words.h"
#include "input_encoding.h"
#include "utf8_text.h"

namespace pevro {

class EncodingRule {
 public:
  enum class Text { kAscii, kUtf8, kOther };  // ASCII; UTF-8 beyond it; bytes that are not UTF-8
  enum class Reading { kAsUtf8, kAsGb18030, kNotUtf8 };

  // `settled`: kUtf8 or kGbk, or nothing while open.
  explicit EncodingRule(std::optional<InputEncoding> settled) : settled_(settled) {}

  static Text kind_of(std::string_view text) {
    if (byte_words::is_ascii(text)) return Text::kAscii;
    return is_valid_utf8(text) ? Text::kUtf8 : Text::kOther;
  }

  // How text of `kind` reads, settling the encoding where it is open.
  Reading read(Text kind) {
    if (settled_ == InputEncoding::kGbk) return Reading::kAsGb18030;
    if (kind == Text::kAscii) return Reading::kAsUtf8;
    if (!settled_) settled_ = kind == Text::kUtf8 ? InputEncoding::kUtf8 : InputEncoding::kGbk;
    if (kind == Text::kUtf8) return Reading::kAsUtf8;
    return settled_ == InputEncoding::kGbk ? Reading::kAsGb18030 : Reading::kNotUtf8;
  }

  std::optional<InputEncoding> settled() const { return settled_; }

 private:
  std::optional<InputEncoding> settled_;
};

}  // namespace pevro
