#include <gtest/gtest.h>

#include "dataset/region_names.h"

namespace pevro::tools {
namespace {

struct ShortFormCase {
  const char* description;
  const char* province;  // nullptr: no province named
  const char* city;
};

// The library's own spellings ("广西南宁市", "天津") next to the official ones.
const ShortFormCase kShortForms[] = {
    {"广东省深圳市", "广东", "深圳"},
    {"北京市", "北京", "北京"},
    {"天津", "天津", "天津"},
    {"重庆市", "重庆", "重庆"},
    {"内蒙古自治区呼和浩特市", "内蒙古", "呼和浩特"},
    {"内蒙古呼和浩特市", "内蒙古", "呼和浩特"},
    {"广西壮族自治区南宁市", "广西", "南宁"},
    {"广西南宁市", "广西", "南宁"},
    {"广西北海市", "广西", "北海"},
    {"宁夏回族自治区银川市", "宁夏", "银川"},
    {"新疆维吾尔自治区乌鲁木齐市", "新疆", "乌鲁木齐"},
    {"吉林省吉林市", "吉林", "吉林"},
    {"黑龙江省大兴安岭地区", "黑龙江", "大兴安岭"},
    {"新疆吐鲁番地区", "新疆", "吐鲁番"},
    {"内蒙古锡林郭勒盟", "内蒙古", "锡林郭勒盟"},
    {"内蒙古兴安盟", "内蒙古", "兴安盟"},
    {"湖北省神农架林区", "湖北", "神农架"},
    {"云南省大理白族自治州", "云南", "大理"},
    {"云南省红河哈尼族彝族自治州", "云南", "红河"},
    {"云南省西双版纳傣族自治州", "云南", "西双版纳"},
    {"青海省海南藏族自治州", "青海", "海南"},
    {"青海省海西蒙古族藏族自治州", "青海", "海西"},
    {"新疆伊犁哈萨克自治州", "新疆", "伊犁"},
    {"新疆克孜勒苏柯尔克孜自治州", "新疆", "克孜勒苏"},
    {"新疆博尔塔拉蒙古自治州", "新疆", "博尔塔拉"},
    {"贵州省黔东南苗族侗族自治州", "贵州", "黔东南"},
    {"山西省太原市", "山西", "太原"},
    {"陕西省西安市", "陕西", "西安"},
    {"广东省", "广东", ""},
    {"中国", nullptr, nullptr},
    {"", nullptr, nullptr},
    {"United States", nullptr, nullptr},
};

TEST(ShortForms, Table) {
  for (const ShortFormCase& c : kShortForms) {
    SCOPED_TRACE(c.description);
    std::optional<ShortRegion> region = shorten_region(c.description);
    if (c.province == nullptr) {
      EXPECT_FALSE(region.has_value());
      continue;
    }
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->province, c.province);
    EXPECT_EQ(region->city, c.city);
  }
}

}  // namespace
}  // namespace pevro::tools
