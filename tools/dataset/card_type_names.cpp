#include "dataset/card_type_names.h"

#include <array>

namespace pevro::tools {
namespace {

// The four networks, by the word their names share.
constexpr std::array<std::string_view, 4> kNetworks{"移动", "联通", "电信", "广电"};

}  // namespace

std::optional<std::string> card_type_full_form(std::string_view name) {
  for (std::string_view network : kNetworks) {
    const std::string full = "中国" + std::string(network);
    if (name == network) return full;
    // The virtual operators on that network, in the ways lists and
    // spreadsheets shorten "中国移动虚拟运营商".
    const std::string virtual_forms[] = {
        std::string(network) + "虚拟", "虚拟" + std::string(network), std::string(network) + "虚拟运营商",
        full + "虚拟", "虚拟" + full};
    for (const std::string& form : virtual_forms)
      if (name == form) return full + "虚拟运营商";
  }
  return std::nullopt;
}

}  // namespace pevro::tools
