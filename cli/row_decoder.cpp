#include "row_decoder.h"

#include "byte_words.h"
#include "gb18030_text.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

constexpr std::string_view kNotUtf8 = "not valid UTF-8 (--encoding gbk reads GBK and GB18030 text)";
constexpr std::string_view kLoneSurrogate = "holds half of a UTF-16 surrogate pair, which is no character";
constexpr std::string_view kNotGb18030 = "neither UTF-8 nor GB18030";
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string_view RowDecoder::decode(const std::vector<std::string_view>& raw, std::string_view whole,
                                    std::vector<std::string_view>& text) {
  last_as_is_ = false;
  if (rule_.settled() == InputEncoding::kGbk) return decode_gb18030(raw, text);
  // The separators are ASCII, so the whole row is valid UTF-8 exactly when
  // every field is; ASCII reads the same in either encoding.
  switch (rule_.read(EncodingRule::kind_of(whole))) {
    case EncodingRule::Reading::kAsUtf8:
      text.assign(raw.begin(), raw.end());
      last_as_is_ = true;
      return {};
    case EncodingRule::Reading::kAsGb18030:
      return decode_gb18030(raw, text);
    case EncodingRule::Reading::kNotUtf8:
      break;
  }
  text.assign(raw.begin(), raw.end());
  refusal_kind_ = from_utf16_ ? kLoneSurrogate : kNotUtf8;
  return refusal_kind_;
}

void RowDecoder::views_of_storage(std::vector<std::string_view>& text) const {
  text.clear();
  std::size_t start = 0;
  for (const std::size_t end : ends_) {
    text.push_back(std::string_view(storage_).substr(start, end - start));
    start = end;
  }
}

std::string_view RowDecoder::decode_gb18030(const std::vector<std::string_view>& raw,
                                            std::vector<std::string_view>& text) {
  storage_.clear();
  ends_.clear();
  std::size_t bad = 0;
  bool cut_short = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::string_view field = raw[i];
    if (byte_words::is_ascii(field)) {
      storage_.append(field);
    } else if (!gb18030_to_utf8(field, storage_, bad, cut_short)) {
      // Worded as the toolkit's import words it.
      const auto byte = static_cast<unsigned char>(field[bad]);
      refusal_ = cut_short ? "field " + std::to_string(i + 1) + " ends inside a character at byte 0x" : "byte 0x";
      refusal_ += kHex[byte >> 4];
      refusal_ += kHex[byte & 0xF];
      if (!cut_short) {
        refusal_ += " (byte " + std::to_string(bad + 1) + " of field " + std::to_string(i + 1) +
                    ") is neither UTF-8 nor GB18030";
      }
      text.assign(raw.begin(), raw.end());
      refusal_kind_ = kNotGb18030;
      return refusal_;
    }
    ends_.push_back(storage_.size());
  }
  views_of_storage(text);
  return {};
}

}  // namespace pevro::cli
