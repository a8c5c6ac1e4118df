#include "dataset/phone_library.h"

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstdint>

namespace pevro::tools {

namespace pn = i18n::phonenumbers;

struct PhoneLibrary::Impl {
  pn::PhoneNumberOfflineGeocoder geocoder;
  icu::Locale chinese{"zh", "CN"};
  const pn::PhoneNumberUtil& util = *pn::PhoneNumberUtil::GetInstance();

  std::string describe_valid(std::uint64_t national_number) const {
    pn::PhoneNumber number;
    number.set_country_code(86);
    number.set_national_number(national_number);
    return geocoder.GetDescriptionForValidNumber(number, chinese);
  }
};

PhoneLibrary::PhoneLibrary() : impl_(std::make_unique<Impl>()) {}
PhoneLibrary::~PhoneLibrary() = default;

std::string PhoneLibrary::describe_mobile_prefix(int prefix) const {
  return impl_->describe_valid(static_cast<std::uint64_t>(prefix) * 10000);
}

std::string PhoneLibrary::describe(const std::string& code) const {
  // The geocoder answers for any prefix, even one no real number has (it
  // places 0331..0339 in 秦皇岛 because 0335 is); only a code with a valid
  // fixed-line number counts. Subscriber numbers are 8 digits behind two-digit
  // codes and 7 or 8 behind three-digit ones, starting with 2..8.
  const std::string digits = code.substr(code.find_first_not_of('0'));
  static constexpr const char* kSubscribers[] = {"23456789", "2345678", "65432109", "6543210"};
  for (const char* subscriber : kSubscribers) {
    std::string national = digits + subscriber;
    if (national.size() > 11) continue;
    std::uint64_t value = std::stoull(national);
    pn::PhoneNumber number;
    number.set_country_code(86);
    number.set_national_number(value);
    if (!impl_->util.IsValidNumber(number)) continue;
    if (impl_->util.GetNumberType(number) != pn::PhoneNumberUtil::FIXED_LINE &&
        impl_->util.GetNumberType(number) != pn::PhoneNumberUtil::FIXED_LINE_OR_MOBILE)
      continue;
    return impl_->describe_valid(value);
  }
  return {};
}

}  // namespace pevro::tools
