#include "dataset/region_names.h"

#include <array>

namespace pevro::tools {
namespace {

struct Province {
  std::string_view short_name;
  std::string_view suffix;  // what follows the short name in the official name
  bool municipality;
};

// The province-level divisions. Official names differ from the short form by
// a suffix; the library writes some of them without it ("广西南宁市").
constexpr std::array<Province, 34> kProvinces{{
    {"北京", "市", true},          {"天津", "市", true},
    {"上海", "市", true},          {"重庆", "市", true},
    {"河北", "省", false},         {"山西", "省", false},
    {"辽宁", "省", false},         {"吉林", "省", false},
    {"黑龙江", "省", false},       {"江苏", "省", false},
    {"浙江", "省", false},         {"安徽", "省", false},
    {"福建", "省", false},         {"江西", "省", false},
    {"山东", "省", false},         {"河南", "省", false},
    {"湖北", "省", false},         {"湖南", "省", false},
    {"广东", "省", false},         {"海南", "省", false},
    {"四川", "省", false},         {"贵州", "省", false},
    {"云南", "省", false},         {"陕西", "省", false},
    {"甘肃", "省", false},         {"青海", "省", false},
    {"台湾", "省", false},         {"内蒙古", "自治区", false},
    {"广西", "壮族自治区", false}, {"西藏", "自治区", false},
    {"宁夏", "回族自治区", false}, {"新疆", "维吾尔自治区", false},
    {"香港", "特别行政区", false}, {"澳门", "特别行政区", false},
}};

// Ethnic names that stand between a prefecture's place name and "自治州"
// ("红河哈尼族彝族自治州"). Some are written without "族" in such names
// ("伊犁哈萨克自治州", "博尔塔拉蒙古自治州").
constexpr std::array<std::string_view, 60> kEthnicNames{
    "蒙古族", "回族", "藏族", "维吾尔族", "苗族", "彝族", "壮族", "布依族",
    "朝鲜族", "满族", "侗族", "瑶族", "白族", "土家族", "哈尼族", "哈萨克族",
    "傣族", "黎族", "傈僳族", "佤族", "畲族", "高山族", "拉祜族", "水族",
    "东乡族", "纳西族", "景颇族", "柯尔克孜族", "土族", "达斡尔族", "仫佬族",
    "羌族", "布朗族", "撒拉族", "毛南族", "仡佬族", "锡伯族", "阿昌族",
    "普米族", "塔吉克族", "怒族", "乌孜别克族", "俄罗斯族", "鄂温克族",
    "德昂族", "保安族", "裕固族", "京族", "塔塔尔族", "独龙族", "鄂伦春族",
    "赫哲族", "门巴族", "珞巴族", "基诺族", "汉族",
    "蒙古", "哈萨克", "柯尔克孜", "维吾尔",
};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Characters, not bytes: a short name of one character ("沙" from "沙市")
// would no longer be recognisable, so suffixes are only taken off when at
// least two characters remain.
std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string_view strip_suffix(std::string_view s, std::string_view suffix) {
  if (!ends_with(s, suffix)) return s;
  std::string_view rest = s.substr(0, s.size() - suffix.size());
  return utf8_length(rest) >= 2 ? rest : s;
}

}  // namespace

std::string shorten_city(std::string_view name) {
  if (ends_with(name, "自治州")) {
    std::string_view rest = strip_suffix(name, "自治州");
    if (rest == name) return std::string(name);
    // Take ethnic names off the end, longest first, as long as a place name
    // of two characters or more is left.
    for (bool again = true; again;) {
      again = false;
      std::string_view best;
      for (std::string_view ethnic : kEthnicNames)
        if (ends_with(rest, ethnic) && ethnic.size() > best.size()) best = ethnic;
      if (!best.empty()) {
        std::string_view shorter = strip_suffix(rest, best);
        if (shorter != rest) {
          rest = shorter;
          again = true;
        }
      }
    }
    return std::string(rest);
  }
  // Leagues keep "盟": "兴安" alone reads like the mountains, not the league.
  for (std::string_view suffix : {"地区", "林区", "市"}) {
    if (ends_with(name, suffix)) return std::string(strip_suffix(name, suffix));
  }
  return std::string(name);
}

std::optional<ShortRegion> shorten_region(std::string_view description) {
  const Province* found = nullptr;
  for (const Province& p : kProvinces) {
    if (starts_with(description, p.short_name) &&
        (found == nullptr || p.short_name.size() > found->short_name.size()))
      found = &p;
  }
  if (found == nullptr) return std::nullopt;

  std::string_view rest = description.substr(found->short_name.size());
  if (starts_with(rest, found->suffix)) {
    rest.remove_prefix(found->suffix.size());
  } else if (!found->municipality && starts_with(rest, "自治区")) {
    rest.remove_prefix(std::string_view("自治区").size());
  }

  ShortRegion region{std::string(found->short_name), {}};
  if (found->municipality) {
    // Districts of a municipality are not cities of their own.
    region.city = region.province;
  } else if (!rest.empty()) {
    region.city = shorten_city(rest);
  }
  return region;
}

}  // namespace pevro::tools
