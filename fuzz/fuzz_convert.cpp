// Any bytes through the number conversion, held to the slow reference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "number_conversion.h"
#include "number_query.h"
#include "reference_rules.h"

namespace {

using pevro::reference::Stop;

bool same_stop(pevro::ConversionStop got, Stop want) {
  switch (want) {
    case Stop::kEnd: return got == pevro::ConversionStop::kEnd;
    case Stop::kEmpty: return got == pevro::ConversionStop::kEmpty;
    case Stop::kNoDigits: return got == pevro::ConversionStop::kNoDigits;
    case Stop::kBadCharacter: return got == pevro::ConversionStop::kBadCharacter;
    case Stop::kTooLarge: return got == pevro::ConversionStop::kTooLarge;
    case Stop::kNoHexDigits: return got == pevro::ConversionStop::kNoHexDigits;
  }
  return false;
}

void check_against_reference(std::string_view text) {
  const pevro::Conversion got = pevro::convert_number(text);
  const pevro::reference::Number want = pevro::reference::convert(text);
  FUZZ_CHECK(got.value == want.value);
  FUZZ_CHECK(got.clean == want.clean);
  FUZZ_CHECK(same_stop(got.stop, want.stop));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_against_reference(text);

  // The key is the value of the first seven bytes, whatever follows them.
  FUZZ_CHECK(pevro::lookup_key(text) == pevro::reference::convert(text.substr(0, 7)).value);
  FUZZ_CHECK(pevro::is_acceptable_number(text) == (pevro::reference::convert(text).value >= 1'000'000));
  // The batch's one-pass reading gives the same verdict and key.
  const pevro::TypedNumber typed = pevro::read_typed_number(text);
  FUZZ_CHECK(typed.accepted == pevro::is_acceptable_number(text));
  if (typed.accepted) FUZZ_CHECK(typed.key == pevro::lookup_key(text));

  // Leading spaces are passed over: a clean text keeps its value and stays
  // clean however many are put in front of it.
  const pevro::Conversion plain = pevro::convert_number(text);
  if (plain.clean) {
    for (const std::size_t spaces : {1u, 3u, 40u}) {
      const pevro::Conversion padded = pevro::convert_number(std::string(spaces, ' ') + std::string(text));
      FUZZ_CHECK(padded.clean);
      FUZZ_CHECK(padded.value == plain.value);
    }
  }

  // The file reader converts tokens of at most 32 bytes; every cut of the
  // text is a text of its own and must agree with the reference too.
  if (size > 32) check_against_reference(text.substr(0, 32));
  return 0;
}
