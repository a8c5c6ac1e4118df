// One input row's fields as UTF-8, in the encoding the run reads: output is
// always UTF-8, and an echoed field keeps every character it had.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input_encoding.h"

namespace pevro::cli {

class RowDecoder {
 public:
  // kAuto reads UTF-8 until a row is not, then GB18030 from that row on;
  // kUtf8 refuses a row that is not UTF-8.
  explicit RowDecoder(InputEncoding encoding) : encoding_(encoding) {}

  // Turns one row's raw fields into UTF-8 views in `text`, valid until the
  // next call; fields that are valid UTF-8 in a UTF-8 reading are not
  // copied. `whole` is the row's bytes, fields and separators: one check of
  // it stands for the check of every field. Returns why the row cannot be
  // read without changing it (its fields then show U+FFFD for what did not
  // decode), or nothing.
  std::string_view decode(const std::vector<std::string_view>& raw, std::string_view whole,
                          std::vector<std::string_view>& text);

  // Whether the last row's text is its raw fields, unchanged.
  bool last_as_is() const { return last_as_is_; }

  // Set once when an automatic reading turned to GB18030 after rows with
  // non-ASCII text were already read as UTF-8; cleared by the caller.
  bool late_switch = false;

 private:
  std::string_view decode_gb18030(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text);
  // The fields with U+FFFD for what does not decode, for a refused row's echo.
  void sanitized(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text, bool as_gbk);
  void views_of_storage(std::vector<std::string_view>& text) const;

  InputEncoding encoding_;
  bool reading_gbk_ = false;
  bool saw_non_ascii_ = false;
  bool last_as_is_ = false;
  std::string storage_;
  std::vector<std::size_t> ends_;
  std::string refusal_;
};

}  // namespace pevro::cli
