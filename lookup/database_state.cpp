#include "database_state.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "byte_stream.h"
#include "data_file.h"
#include "data_file_hints.h"
#include "fd_source.h"
#include "gbk_text.h"
#include "messages.h"
#include "region_fields.h"

namespace pevro::detail {
namespace {

constexpr std::int32_t kFirstMobilePrefix = 1'000'000;
constexpr std::int32_t kLastMobilePrefix = 1'999'999;
constexpr std::string_view kNoValue;

// A value's place in a short list.
std::int32_t index_of(const std::vector<std::string_view>& values, std::string_view value) {
  return static_cast<std::int32_t>(std::find(values.begin(), values.end(), value) - values.begin());
}

}  // namespace

DatabaseState::DatabaseState(ByteSource& source, std::filesystem::path path) {
  info.path = std::move(path);
  const auto* file = dynamic_cast<const FdSource*>(&source);
  if (file) {
    if (const std::optional<FileFacts> facts = file_facts(file->fd())) {
      info.size = facts->size;
      info.modified = facts->modified;
      info.head_hash = facts->head_hash;
    }
  }
  {
    ByteStream stream(source);
    index = FirstMatchIndex::build(stream);
  }
  places = static_cast<AnswerCode>(index.region_count());
  info.records = index.record_count();
  info.places = index.region_count();
  info.prefixes = index.keys_covered(kFirstMobilePrefix, kLastMobilePrefix);
  if (const IoFailure* failure = index.tail_failure()) {
    info.clean = false;
    if (file && index.malformed_record_offset()) {
      info.problem_line = line_at_offset(file->fd(), *index.malformed_record_offset());
    } else if (file && index.read_end_offset()) {
      // A read error: the reading stopped on the line after the last record
      // read (no line where even the bytes before it no longer read).
      if (index.record_count() == 0) {
        info.problem_line = 1;
      } else if (const std::uint64_t last = line_at_offset(file->fd(), *index.read_end_offset()); last != 0) {
        info.problem_line = last + 1;
      }
    }
    const std::string line = info.problem_line ? std::to_string(info.problem_line) : std::string();
    info.problem = info.path.string() + (line.empty() ? "" : ":" + line) + ": " + failure->what();
    data_error_reason = (line.empty() ? "data file: " : "data file line " + line + ": ") + failure->what();
    if (file && index.record_count() == 0 && index.malformed_record_offset() &&
        looks_like_phone_dat(info.path.string())) {
      info.problem += ". " + phone_dat_hint(info.path.string());
    }
  }
  if (region_texts_are_utf8(index)) info.warning = utf8_places_hint(info.path.string());

  // The place fields. A field has far fewer values than there are places
  // (thirty-odd provinces): each place's value is numbered in order of
  // first sight, and only the distinct values are decoded and sorted.
  std::vector<std::array<std::string_view, 4>> fields(places);
  for (AnswerCode region = 0; region < places; ++region) fields[region] = region_field_views(index.region(region));
  const AnswerCode codes = data_error_code() + 1;
  for (std::size_t column = 0; column < 4; ++column) {
    std::unordered_map<std::string_view, std::int32_t> seen;
    std::vector<std::string> decoded;
    std::vector<std::int32_t>& by_code = category_codes[column];
    by_code.assign(codes, -1);
    for (AnswerCode region = 0; region < places; ++region) {
      const auto [at, fresh] = seen.try_emplace(fields[region][column], static_cast<std::int32_t>(decoded.size()));
      if (fresh) decoded.push_back(gbk_to_utf8(fields[region][column]));
      by_code[region] = at->second;
    }
    by_code[not_found_code()] = static_cast<std::int32_t>(decoded.size());
    decoded.emplace_back(text::kUnknown);

    // Sorted and made distinct once decoded: two GBK texts may decode alike
    // (each undecodable byte is U+FFFD).
    std::vector<std::int32_t> order(decoded.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return decoded[static_cast<std::size_t>(a)] < decoded[static_cast<std::size_t>(b)];
    });
    std::vector<std::int32_t> rank(order.size());
    std::vector<std::string>& texts = field_texts[column];
    for (const std::int32_t i : order) {
      std::string& text = decoded[static_cast<std::size_t>(i)];
      if (texts.empty() || texts.back() != text) texts.push_back(std::move(text));
      rank[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(texts.size() - 1);
    }
    category_values[column].assign(texts.begin(), texts.end());
    for (AnswerCode code = 0; code <= not_found_code(); ++code) by_code[code] = rank[static_cast<std::size_t>(by_code[code])];
  }

  answers.assign(codes, Answer{});
  const auto place_field = [&](AnswerCode code, std::size_t column) {
    return category_values[column][static_cast<std::size_t>(category_codes[column][code])];
  };
  for (AnswerCode code = 0; code <= not_found_code(); ++code) {
    answers[code] = Answer{code == not_found_code() ? Outcome::not_found : Outcome::found,
                           place_field(code, 0), place_field(code, 1), place_field(code, 2), place_field(code, 3),
                           kNoValue};
  }
  for (std::size_t refusal = 1; refusal < kRefusalCount; ++refusal) {
    answers[rejected_code(static_cast<Refusal>(refusal))].reason = refusal_text(static_cast<Refusal>(refusal));
  }
  answers[data_error_code()].outcome = Outcome::data_error;
  answers[data_error_code()].reason = data_error_reason;

  // Outcomes by their own order; reasons in the order of the refusals,
  // then the data error's when the file has one.
  std::vector<std::string_view>& outcomes = category_values[static_cast<std::size_t>(AnswerColumn::outcome)];
  for (Outcome outcome : {Outcome::found, Outcome::not_found, Outcome::rejected, Outcome::data_error}) {
    outcomes.push_back(outcome_name(outcome));
  }
  std::vector<std::string_view>& reasons = category_values[static_cast<std::size_t>(AnswerColumn::reason)];
  for (std::size_t refusal = 1; refusal < kRefusalCount; ++refusal) {
    reasons.push_back(refusal_text(static_cast<Refusal>(refusal)));
  }
  if (!info.clean) reasons.push_back(data_error_reason);
  std::vector<std::int32_t>& outcome_codes = category_codes[static_cast<std::size_t>(AnswerColumn::outcome)];
  std::vector<std::int32_t>& reason_codes = category_codes[static_cast<std::size_t>(AnswerColumn::reason)];
  outcome_codes.resize(codes);
  reason_codes.assign(codes, -1);
  for (AnswerCode code = 0; code < codes; ++code) {
    outcome_codes[code] = static_cast<std::int32_t>(answers[code].outcome);
    if (!answers[code].reason.empty()) reason_codes[code] = index_of(reasons, answers[code].reason);
  }
}

std::int64_t DatabaseState::slow_key_or_code(std::string_view written) const noexcept {
  const NormalizedNumber number = normalize_written_number(written);
  if (!number.ok) return -1 - static_cast<std::int64_t>(rejected_code(number.refusal));
  // Eleven digits from 1: the key is the first seven.
  return byte_words::eight_digit_value(byte_words::load(number.buffer.data())) / 10;
}

std::int64_t DatabaseState::slow_key_or_code(std::int64_t number) const noexcept {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  return slow_key_or_code(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}

}  // namespace pevro::detail
