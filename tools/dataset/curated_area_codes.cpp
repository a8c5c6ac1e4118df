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
constexpr std::array<CuratedCode, 19> kCodes{{
    // The library describes no fixed-line number of these places: each
    // shares the code of the prefecture it was cut from, or (株洲) the code
    // the three cities of 长株潭 were merged into on 2009-06-28 (株洲 was
    // 0733, 湘潭 0732; Hunan Communications Administration's cut-over of the
    // 长株潭 local network). The library spells 株洲 "株州" in the
    // description of 0731, so it is missed there.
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
    // Codes unified into a neighbour's local network since the library's
    // descriptions were written; the library still describes each city
    // under its old code, and no fixed-line number dials it today.
    // 沈阳, 抚顺 and 铁岭 share 024 since 2011-08-28 00:00: MIIT's
    // 工信部电管函〔2010〕178号 approved the merger (升位并网), cut over by the
    // Liaoning Communications Administration. 抚顺 was 0413, 铁岭 0410.
    {"辽宁", "抚顺", "024"},
    {"辽宁", "铁岭", "024"},
    // 本溪 (0414) joined the 024 network on 2014-05-24 00:00 (Liaoning
    // Communications Administration).
    {"辽宁", "本溪", "024"},
    // 开封 (0378) dials 郑州's 0371 since 2013-10-26 00:00: MIIT approved
    // its 8-digit upgrade and merger into the 郑州 local network (郑汴电信
    // 同城) in June 2013.
    {"河南", "开封", "0371"},
    // 遵义 (0852) and 安顺 (0853) dial 贵阳's 0851 since December 2014: the
    // MIIT-approved merger of the three local networks (贵阳、遵义、安顺
    // 通信同城化).
    {"贵州", "遵义", "0851"},
    {"贵州", "安顺", "0851"},
}};

}  // namespace

std::optional<std::string_view> curated_area_code(const ShortRegion& region) {
  for (const CuratedCode& c : kCodes)
    if (c.province == region.province && c.city == region.city) return c.code;
  return std::nullopt;
}

}  // namespace pevro::tools
