#include "fixture_text.h"

#include <stdexcept>

#include "gbk_text.h"

namespace pevro::testing {

std::string gbk(std::string_view utf8) {
  std::string out;
  if (!utf8_to_gbk(utf8, out)) throw std::runtime_error("fixture text not encodable in GBK");
  return out;
}

}  // namespace pevro::testing
