// One way to read an input, for pevro-lookup and pevro-data alike: it looks
// at the input's opening once (input_verdict.h), refuses what is no text,
// and gives the rest as the reader needs it. Both programs read through
// it so that an input reads the same in each, and a rule (UTF-16, a
// workbook refused, a separator found) holds in both once written here.
//
// A caller
//   1. opens the input its own way (its messages name files its own way)
//      and hands it over with a name for messages, what the command line
//      said (TextChoices: what it names wins over what the bytes suggest)
//      and, for a file, how to start it again;
//   2. reads either
//      - rows(): the bytes, a byte order mark left out and UTF-16 made
//        UTF-8, for a reader that decodes each row itself and keeps its
//        bytes (pevro-lookup echoes a row that does not decode as it came):
//        verdict().encoding settles how, or is open and EncodingRule
//        settles it on the first row that is not ASCII (where
//        TextChoices::decode is false: the bytes as they came, from the
//        first, only the refusal holding); or
//      - text(): the same as UTF-8, decoded a block at a time, for a reader
//        that takes the text whole (import). UTF-8 named or marked is taken
//        at its word: a row that is not UTF-8 is refused by itself. Where
//        text the opening showed as UTF-8 turns out not to be, past the
//        opening, it stops: read_again_as_gb18030() starts a file again,
//        read whole as GB18030, as if looked at whole first; a pipe cannot
//        be, and the caller says so;
//   3. says the notes: notes_before() the rows (a file mixing UTF-8 and
//      GB18030, a byte order mark that the encoding named reads as text),
//      reading_notes() (how text() read it), notes_after() (UTF-16 cut
//      inside a character), and names the encoding in its summary
//      (encoding_name()).
//
// Lines and tables differ only in the separator: TextChoices::table. An
// input that may wait for its writer (a pipe, a terminal: a program that
// writes one line and waits for the answer; its source says so by ready(),
// textkit/pausing_source.h) is judged on what came before it paused, once
// that holds a line or a byte order mark's length; what that leaves open,
// the first row that is not ASCII settles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_source.h"
#include "decoded_text.h"
#include "input_verdict.h"
#include "read_ahead.h"
#include "utf16_source.h"

namespace pevro {

// Input that cannot be read as text: what() says why and what to do, as
// "NAME REASON" for what the opening showed.
class InputRefused : public std::runtime_error {
 public:
  // A refusal worded whole by the program that opened the input.
  explicit InputRefused(const std::string& message)
      : std::runtime_error(message), reason_(message) {}
  InputRefused(const std::string& name, std::string reason)
      : std::runtime_error(name + " " + reason), reason_(std::move(reason)) {}

  // What the input is and what to do, without its name.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// How the opening is looked at.
struct TextOpening {
  std::size_t bytes = kOpeningBytes;  // how much, at most
};

class TextInput {
 public:
  // Starts `raw` again from its first byte; false where it cannot (a pipe).
  using Rewind = std::function<bool()>;

  // Looks at the opening of `raw`, read from where it stands. Throws
  // InputRefused, and what `raw` throws (IoFailure).
  TextInput(ByteSource& raw, std::string name, const TextChoices& choices, Rewind rewind = {}, TextOpening opening = {});
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  const std::string& name() const { return name_; }
  const InputVerdict& verdict() const { return verdict_; }
  char separator() const { return verdict_.separator; }

  // The rows' bytes. Use this or text(), not both.
  ByteSource& rows() { return utf16_ ? static_cast<ByteSource&>(*utf16_) : ahead_; }
  // The text as UTF-8, asking `block` bytes of the input at a time.
  ByteSource& text(std::size_t block = std::size_t{1} << 16);

  // Why text() stopped early: a byte neither encoding reads ...
  const std::optional<TextFault>& fault() const;
  // ... or text read as UTF-8 that turned out not to be.
  bool needs_reading_again() const { return decoded_ && decoded_->needs_reading_again(); }
  // Starts text() again from the first byte, all of it read as GB18030;
  // false where the input cannot be read twice. Throws what `raw` throws.
  bool read_again_as_gb18030();

  // How text() read: as GB18030, and the line of the first byte that is
  // not UTF-8 (0 where none was seen, as when GB18030 was named).
  bool read_as_gb18030() const;
  std::uint64_t first_non_utf8_line() const;

  // Lines for the user, each naming the input, without the program's name.
  std::vector<std::string> notes_before() const;
  std::vector<std::string> notes_after() const;
  // How text() read the input where that was neither named nor plain: as
  // GB18030 since a line was not UTF-8, or again from the start.
  std::vector<std::string> reading_notes() const;

  // How a summary names the encoding, given the one the rows were read in
  // (nothing: ASCII throughout).
  std::string encoding_name(std::optional<InputEncoding> rows_read_in) const;

 private:
  std::string name_;
  Rewind rewind_;
  ReadAhead ahead_;
  InputVerdict verdict_;
  std::unique_ptr<Utf16Source> utf16_;
  std::unique_ptr<DecodedText> decoded_;
  std::size_t block_ = std::size_t{1} << 16;
  std::uint64_t stopped_at_line_ = 0;  // where the first reading stopped, once read again
};

}  // namespace pevro
