// Text-to-integer conversion shared by the input check and the data file reader.
//
// The rule is deliberately old-fashioned: leading spaces, one sign, decimal or
// "$"/"x"/"0x" hexadecimal, a magnitude built as unsigned 32 bits that wraps
// when read back as signed. Callers either want the value alone (the typed
// number check) or insist on a clean conversion (the file reader).
#pragma once

#include <cstdint>
#include <string_view>

namespace pevro {

// Why a conversion stopped. Every way out of the state walk has a name, so a
// test can say which rule fired instead of guessing from the value.
enum class ConversionStop : std::uint8_t {
  kEnd,            // ran to the end of the text: clean unless it overflowed
  kEmpty,          // the text was empty
  kNoDigits,       // only spaces and/or a sign: nothing left to convert
  kBadCharacter,   // a character that is not a digit of the base
  kTooLarge,       // the next digit would not fit
  kNoHexDigits,    // a hex marker with nothing after it
};

struct Conversion {
  std::int32_t value = 0;
  bool clean = false;
  ConversionStop stop = ConversionStop::kEmpty;
};

Conversion convert_number(std::string_view text) noexcept;

}  // namespace pevro
