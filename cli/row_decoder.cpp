#include "row_decoder.h"

#include <algorithm>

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

bool RowDecoder::decode(const std::vector<std::string_view>& raw, std::string_view whole,
                        std::vector<std::string_view>& text) {
  last_as_is_ = false;
  undecoded_.clear();
  faults_.clear();
  if (rule_.settled() == InputEncoding::kGbk) {
    decode_gb18030(raw, text);
    return undecoded_.empty();
  }
  // The separators are ASCII, so the whole row is valid UTF-8 exactly when
  // every field is; ASCII reads the same in either encoding.
  switch (rule_.read(EncodingRule::kind_of(whole))) {
    case EncodingRule::Reading::kAsUtf8:
      text.assign(raw.begin(), raw.end());
      last_as_is_ = true;
      return true;
    case EncodingRule::Reading::kAsGb18030:
      decode_gb18030(raw, text);
      return undecoded_.empty();
    case EncodingRule::Reading::kNotUtf8:
      break;
  }
  decode_utf8_fields(raw, text);
  return false;
}

void RowDecoder::decode_utf8_fields(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text) {
  text.assign(raw.begin(), raw.end());
  refusal_kind_ = from_utf16_ ? kLoneSurrogate : kNotUtf8;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::size_t bad = first_invalid_utf8(raw[i]);
    if (bad == std::string_view::npos) continue;
    undecoded_.push_back(i);
    faults_.push_back({i, bad, static_cast<unsigned char>(raw[i][bad]), false});
  }
}

void RowDecoder::decode_gb18030(const std::vector<std::string_view>& raw, std::vector<std::string_view>& text) {
  storage_.clear();
  ends_.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::string_view field = raw[i];
    std::size_t bad = 0;
    bool cut_short = false;
    const std::size_t before = storage_.size();
    if (byte_words::is_ascii(field)) {
      storage_.append(field);
    } else if (!gb18030_to_utf8(field, storage_, bad, cut_short)) {
      // The field keeps its bytes as they came.
      storage_.resize(before);
      storage_.append(field);
      undecoded_.push_back(i);
      faults_.push_back({i, bad, static_cast<unsigned char>(field[bad]), cut_short});
    }
    ends_.push_back(storage_.size());
  }
  refusal_kind_ = kNotGb18030;
  text.clear();
  std::size_t start = 0;
  for (const std::size_t end : ends_) {
    text.push_back(std::string_view(storage_).substr(start, end - start));
    start = end;
  }
}

bool RowDecoder::undecoded(std::size_t field) const {
  return std::binary_search(undecoded_.begin(), undecoded_.end(), field);
}

std::string RowDecoder::refusal(std::size_t field) const {
  const auto fault = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.field == field; });
  if (fault == faults_.end() || refusal_kind_ != kNotGb18030) return std::string(refusal_kind_);
  // Worded as the toolkit's import words it.
  std::string text = fault->cut_short ? "field " + std::to_string(field + 1) + " ends inside a character at byte 0x"
                                      : "byte 0x";
  text += kHex[fault->byte >> 4];
  text += kHex[fault->byte & 0xF];
  if (!fault->cut_short) {
    text += " (byte " + std::to_string(fault->at + 1) + " of field " + std::to_string(field + 1) +
            ") is neither UTF-8 nor GB18030";
  }
  return text;
}

}  // namespace pevro::cli
