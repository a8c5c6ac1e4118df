#include "dataset/curated_area_codes.h"

#include <array>

namespace pevro::tools {
namespace {

struct CuratedCode {
  std::string_view province;
  std::string_view city;
  std::string_view code;
};

// Source: the national list of long-distance area codes in MIIT's
// telecommunications numbering plan (电信网编号计划), as in use today.
constexpr std::array<CuratedCode, 13> kCodes{{
    // The library describes no fixed-line number of these places: each
    // shares the code of the prefecture it was cut from, or (株洲) the code
    // the three cities of 长株潭 were merged into in 2007. The library spells
    // 株洲 "株州" in the description of 0731, so it is missed there.
    {"安徽", "亳州", "0558"},
    {"广西", "崇左", "0771"},
    {"广西", "来宾", "0772"},
    {"广西", "贺州", "0774"},
    {"广西", "贵港", "0775"},
    {"湖北", "潜江", "0728"},
    {"湖北", "神农架", "0719"},
    {"湖南", "株洲", "0731"},
    {"甘肃", "金昌", "0935"},
    {"甘肃", "嘉峪关", "0937"},
    // Ties in the library, settled by the prefecture's seat. 伊犁's seat 伊宁
    // dials 0999; 0992 belongs to 奎屯, a city the prefecture governs
    // directly but not its seat. 海西's seat 德令哈 dials 0977 (0979 is
    // 格尔木). 资阳 moved from 0832 to 成都's 028; the library still lists it
    // under both.
    {"新疆", "伊犁", "0999"},
    {"青海", "海西", "0977"},
    {"四川", "资阳", "028"},
}};

}  // namespace

std::optional<std::string_view> curated_area_code(const ShortRegion& region) {
  for (const CuratedCode& c : kCodes)
    if (c.province == region.province && c.city == region.city) return c.code;
  return std::nullopt;
}

}  // namespace pevro::tools
