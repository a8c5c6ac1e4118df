// One input row's fields as UTF-8, in the encoding the run reads: output is
// UTF-8, and an echoed field keeps every character it had. A row that does
// not decode is refused and keeps its bytes as they came.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding_rule.h"
#include "input_encoding.h"

namespace pevro::cli {

class RowDecoder {
 public:
  // `decided` is kUtf8 or kGbk (GB18030), as the input's opening bytes or
  // --encoding decided it, or nothing while the input was ASCII: the first
  // row that is not decides then, and every row after it is read the same
  // way (textkit/encoding_rule.h). `from_utf16`: the rows are UTF-16 made
  // UTF-8, so a row that is not valid UTF-8 holds half of a surrogate pair.
  explicit RowDecoder(std::optional<InputEncoding> decided, bool from_utf16 = false)
      : rule_(from_utf16 && !decided ? InputEncoding::kUtf8 : decided), from_utf16_(from_utf16) {}

  // Turns one row's raw fields into UTF-8 views in `text`, valid until the
  // next call; fields that are valid UTF-8 in a UTF-8 reading are not
  // copied. `whole` is the row's bytes, fields and separators: one check of
  // it stands for the check of every field. Returns why the row cannot be
  // read (its fields are then the raw ones, unchanged), or nothing.
  std::string_view decode(const std::vector<std::string_view>& raw, std::string_view whole,
                          std::vector<std::string_view>& text);

  // What kind of refusal the last refusal was, in a fixed text, for
  // counting refusals by kind (the refusal itself names bytes).
  std::string_view last_refusal_kind() const { return refusal_kind_; }
  // Whether the last row's text is its raw fields, unchanged.
  bool last_as_is() const { return last_as_is_; }
  // The encoding the rows are read in, once decided.
  std::optional<InputEncoding> encoding() const { return rule_.settled(); }

 private:
  std::string_view decode_gb18030(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text);
  void views_of_storage(std::vector<std::string_view>& text) const;

  EncodingRule rule_;
  bool from_utf16_;
  bool last_as_is_ = false;
  std::string storage_;
  std::vector<std::size_t> ends_;
  std::string refusal_;
  std::string_view refusal_kind_;
};

}  // namespace pevro::cli
