// Sources whose first bytes are read ahead, to tell what they hold before
// their reader starts, and then given out again as if unread: the table
// reader chooses its delimiter by the first row, and import and merge tell
// a file's format by its first bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "common/input_file.h"

namespace pevro::tools {

class ReadAhead final : public ByteSource {
 public:
  explicit ReadAhead(ByteSource& source) : source_(source) {}

  // The first `size` bytes, or all of them when the source ends first: read
  // ahead as far as needed.
  std::string_view ahead(std::size_t size);
  // The first line that is not blank (only spaces, tabs and line ends), its
  // line end left out: read ahead until it has ended, or the input has, or
  // more than `limit` bytes are read (the line is then cut, or there is
  // none).
  std::string_view first_row(std::size_t limit);

  std::size_t read(char* buffer, std::size_t size) override;
  void close() override {}

  // Gives out again from the first byte: true while nothing past what was
  // read ahead has been given out.
  bool restart();
  // Forgets what was read ahead, for a source that starts again itself.
  void forget();

 private:
  // Reads one block more; false at the source's end.
  bool read_more();

  ByteSource& source_;
  std::string head_;
  std::size_t given_ = 0;
  bool ended_ = false;
  bool passed_head_ = false;  // bytes beyond the head were given out
};

// An input read ahead: what import and merge tell a format by. A rewind
// goes back to the first byte the same way: within what was read ahead
// even where the input cannot be read twice (a pipe), else by the input's
// own rewind.
class ReadAheadInput final : public Input {
 public:
  explicit ReadAheadInput(Input& input) : input_(input), ahead_(input) {}

  std::string_view ahead(std::size_t size) { return ahead_.ahead(size); }

  std::size_t read(char* buffer, std::size_t size) override { return ahead_.read(buffer, size); }
  void close() override { input_.close(); }
  const std::string& name() const override { return input_.name(); }
  bool rewind() override;

 private:
  Input& input_;
  ReadAhead ahead_;
};

}  // namespace pevro::tools
