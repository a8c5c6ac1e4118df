// The input a run reads its rows from: standard input or -i FILE, read
// through the text kit's one way to read an input (textkit/text_input.h):
// a workbook is refused with the way to CSV in every mode, and in the
// modes that decode text its opening megabyte settles its encoding (and
// a table's separator, where none is named) before the first row is read,
// UTF-16 is turned into UTF-8 on the way and a byte order mark is
// dropped. A pipe or terminal whose writer pauses sooner is decided
// on what has arrived by then, and before any read that would wait the
// pause hook runs (textkit/pausing_source.h), so a program that waits for
// each answer gets it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"
#include "input_encoding.h"
#include "pausing_source.h"
#include "text_input.h"

namespace pevro::cli {

// Input that cannot be read as rows at all; what() says why and what to do.
using InputRefused = pevro::InputRefused;

class BatchInput {
 public:
  // `path` nothing or "-": standard input. `encoding` nothing: the plain
  // mode, whose bytes are taken as they come (a workbook is refused all
  // the same). `table`: the rows are a table's, split at `separator`, or
  // where none is named at the one the opening shows. Throws
  // InputRefused, and what the source throws when reading fails.
  BatchInput(const std::optional<std::string>& path, std::optional<InputEncoding> encoding, bool table = false,
             std::optional<char> separator = std::nullopt);
  ~BatchInput();
  BatchInput(const BatchInput&) = delete;
  BatchInput& operator=(const BatchInput&) = delete;

  // Where the rows' bytes come from.
  ByteSource& source() { return text_->rows(); }
  // What runs before a read of the input that would wait for its writer.
  void on_pause(std::function<void()> hook) { fd_source_->on_pause(std::move(hook)); }
  // How messages name the input: "stdin" or the path.
  const std::string& name() const { return name_; }

  // The encoding the rows are read in: kUtf8 or kGbk once decided, kAuto
  // while the input was ASCII as far as it was looked at; nothing in the
  // plain mode.
  std::optional<InputEncoding> row_encoding() const;
  bool from_utf16() const { return text_->verdict().utf16(); }
  // A table's separator: the one named, else the one the opening shows.
  char separator() const { return text_->separator(); }

  // Lines for standard error about the input, said once before its rows
  // (a file mixing UTF-8 and other text) and after them (UTF-16 that ends
  // inside a character).
  std::string notes_before() const;
  std::string notes_after() const;

  // How the summary names the encoding, given the one the rows read in.
  std::string encoding_name(std::optional<InputEncoding> rows_read_in) const;

 private:
  std::string name_;
  int fd_ = 0;
  bool own_fd_ = false;
  std::unique_ptr<PausingSource> fd_source_;
  std::unique_ptr<TextInput> text_;
  bool decoded_ = true;  // false: the plain mode's bytes as they came
};

}  // namespace pevro::cli
