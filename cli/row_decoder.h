// One input row's fields as UTF-8, in the encoding the run reads: output is
// UTF-8, and an echoed field keeps every character it had. A field that
// does not decode keeps its bytes as they came, and is named, so that the
// row can be refused when the field is its number and answered when it is
// any other.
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
  // it stands for the check of every field. A field that does not decode
  // is its raw bytes in `text`, and undecoded() lists it. Returns whether
  // every field decoded.
  bool decode(const std::vector<std::string_view>& raw, std::string_view whole, std::vector<std::string_view>& text);

  // The fields of the last row that did not decode, in order, counting
  // from 0.
  const std::vector<std::size_t>& undecoded() const { return undecoded_; }
  bool undecoded(std::size_t field) const;
  // Why field `field` of the last row, one undecoded() lists, does not
  // decode, naming its first such byte.
  std::string refusal(std::size_t field) const;
  // What kind of fault an undecoded field has, in a fixed text, for
  // counting refusals by kind and for naming the fault without its bytes.
  std::string_view refusal_kind() const { return refusal_kind_; }
  // Whether the last row's text is its raw fields, unchanged.
  bool last_as_is() const { return last_as_is_; }
  // The encoding the rows are read in, once decided.
  std::optional<InputEncoding> encoding() const { return rule_.settled(); }

 private:
  // Where a field's first byte that does not decode stands.
  struct Fault {
    std::size_t field;
    std::size_t at;
    unsigned char byte;
    bool cut_short;  // the field ends inside a character
  };
  void decode_gb18030(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text);
  void decode_utf8_fields(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text);

  EncodingRule rule_;
  bool from_utf16_;
  bool last_as_is_ = false;
  std::string storage_;
  std::vector<std::size_t> ends_;
  std::vector<std::size_t> undecoded_;
  std::vector<Fault> faults_;
  std::string_view refusal_kind_;
};

}  // namespace pevro::cli
