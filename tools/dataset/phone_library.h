// The phone-number library (libphonenumber) as the data source: zh_CN place
// descriptions for Chinese mobile prefixes and fixed-line area codes. Its
// headers stay behind this file.
#pragma once

#include <memory>
#include <string>

#include "dataset/area_codes.h"

namespace pevro::tools {

class PhoneLibrary final : public FixedLineDirectory {
 public:
  PhoneLibrary();
  ~PhoneLibrary() override;

  // The description of mobile numbers starting with the 7-digit `prefix`
  // (asked as prefix + "0000"); the bare country name when the library knows
  // no more.
  std::string describe_mobile_prefix(int prefix) const;

  std::string describe(const std::string& code) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pevro::tools
