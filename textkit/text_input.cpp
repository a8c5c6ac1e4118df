#include "text_input.h"

namespace pevro {
namespace {

std::string_view encoding_text(InputEncoding encoding) {
  return encoding == InputEncoding::kGbk ? "GB18030" : "UTF-8";
}

}  // namespace

TextInput::TextInput(ByteSource& raw, std::string name, const TextChoices& choices, Rewind rewind, TextOpening opening)
    : name_(std::move(name)), rewind_(std::move(rewind)), ahead_(raw) {
  std::string_view bytes = ahead_.ahead_arrived(opening.bytes, kTellingBytes);
  while (!ahead_.ended() && cuts_a_mark(bytes)) bytes = ahead_.ahead(bytes.size() + 1);
  verdict_ = judge_opening(bytes, ahead_.ended(), choices);
  if (verdict_.refused()) throw InputRefused(name_, verdict_.refusal);
  ahead_.skip(verdict_.bom_size);
  if (verdict_.utf16()) utf16_ = std::make_unique<Utf16Source>(ahead_, verdict_.form == InputVerdict::Form::kUtf16Be);
}

ByteSource& TextInput::text(std::size_t block) {
  if (!decoded_) {
    block_ = block;
    // UTF-8 by name or by its mark is taken at its word: a row that is not
    // UTF-8 is refused by itself, as pevro-lookup refuses it, rather than
    // the whole read again.
    const bool as_is = verdict_.utf16() || (verdict_.encoding == InputEncoding::kUtf8 &&
                                            (verdict_.encoding_named || verdict_.bom_size != 0));
    decoded_ = std::make_unique<DecodedText>(rows(), as_is ? DecodedText::Mode::kAsIs : DecodedText::Mode::kByRule,
                                             verdict_.encoding, block_);
  }
  return *decoded_;
}

const std::optional<TextFault>& TextInput::fault() const {
  static const std::optional<TextFault> kNone;
  return decoded_ ? decoded_->fault() : kNone;
}

bool TextInput::read_again_as_gb18030() {
  if (!ahead_.restart()) {
    if (!rewind_ || !rewind_()) return false;
    ahead_.forget();
  }
  ahead_.skip(verdict_.bom_size);
  stopped_at_line_ = decoded_->first_non_utf8_line();
  decoded_ = std::make_unique<DecodedText>(ahead_, DecodedText::Mode::kByRule, InputEncoding::kGbk, block_);
  return true;
}

bool TextInput::read_as_gb18030() const {
  return decoded_ ? decoded_->read_as_gb18030() : verdict_.encoding == InputEncoding::kGbk;
}

std::uint64_t TextInput::first_non_utf8_line() const {
  if (stopped_at_line_ != 0) return stopped_at_line_;
  if (decoded_ && decoded_->first_non_utf8_line() != 0) return decoded_->first_non_utf8_line();
  return verdict_.first_other_line;
}

std::vector<std::string> TextInput::notes_before() const {
  if (!verdict_.overridden_mark.empty()) {
    // What was named wins; the mark that says otherwise is only pointed out.
    const std::string mark(verdict_.overridden_mark);
    return {name_ + " starts with a " + mark + " byte order mark, but is read as " +
            std::string(encoding_text(*verdict_.encoding)) + " as --encoding says (--encoding auto reads it as " +
            mark + ")"};
  }
  if (!verdict_.mixed() || verdict_.encoding != InputEncoding::kGbk) return {};
  return {name_ + ": line " + std::to_string(verdict_.first_utf8_line) + " is UTF-8 text and line " +
          std::to_string(verdict_.first_other_line) +
          " is not: every row is read as GB18030, so UTF-8 rows show other characters (--encoding utf-8 reads "
          "them as UTF-8 and refuses the others)"};
}

std::vector<std::string> TextInput::notes_after() const {
  if (!utf16_ || !utf16_->odd_byte_at_end()) return {};
  return {name_ + ": the UTF-16 text ends inside a character; its last byte is left out"};
}

std::vector<std::string> TextInput::reading_notes() const {
  if (!read_as_gb18030() || verdict_.mixed()) return {};
  const std::string line = std::to_string(first_non_utf8_line());
  if (stopped_at_line_ != 0) {
    return {name_ + " is not UTF-8 from line " + line + " on, after lines that were: read it again whole as "
            "GB18030 (--encoding utf-8 reads it as UTF-8)"};
  }
  if (first_non_utf8_line() != 0)
    return {name_ + " is not UTF-8 (line " + line + "); read it as GB18030 (--encoding utf-8 reads it as UTF-8)"};
  return {"read " + name_ + " as GB18030"};
}

std::string TextInput::encoding_name(std::optional<InputEncoding> rows_read_in) const {
  if (verdict_.utf16()) return verdict_.form == InputVerdict::Form::kUtf16Be ? "UTF-16BE" : "UTF-16LE";
  std::string name = rows_read_in ? std::string(encoding_text(*rows_read_in)) : "ASCII";
  if (verdict_.encoding_named) name += " (--encoding)";
  return name;
}

}  // namespace pevro
