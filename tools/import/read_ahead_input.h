// An input whose first bytes are read ahead (the text kit's ReadAhead), for
// import and merge to tell its format by them before the format's reader
// reads it from the first byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/input_file.h"
#include "read_ahead.h"

namespace pevro::tools {

// A rewind goes back to the first byte the same way: within what was read
// ahead even where the input cannot be read twice (a pipe), else by the
// input's own rewind.
class ReadAheadInput final : public Input {
 public:
  explicit ReadAheadInput(Input& input) : input_(input), ahead_(input) {}

  // The first `size` bytes, or all of them when the input ends first.
  std::string_view ahead(std::size_t size) { return ahead_.ahead(size); }

  std::size_t read(char* buffer, std::size_t size) override { return ahead_.read(buffer, size); }
  void close() override { input_.close(); }
  const std::string& name() const override { return input_.name(); }
  bool rewind() override;

 private:
  Input& input_;
  pevro::ReadAhead ahead_;
};

}  // namespace pevro::tools
