#include <gtest/gtest.h>

#include <map>

#include "dataset/area_codes.h"
#include "dataset/phone_library.h"

namespace pevro::tools {
namespace {

class FakeDirectory final : public FixedLineDirectory {
 public:
  explicit FakeDirectory(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {}
  std::string describe(const std::string& code) const override {
    auto it = entries_.find(code);
    return it == entries_.end() ? "" : it->second;
  }

 private:
  std::map<std::string, std::string> entries_;
};

std::string code_of(const AreaCodeTable& table, const char* province, const char* city) {
  return table.find(ShortRegion{province, city}).value_or("none");
}

TEST(AreaCodes, ListedPlacesYieldToCodesOfTheirOwn) {
  // 024 lists 铁岭 and 抚顺 after 沈阳; 0410 is 铁岭's own code.
  FakeDirectory directory({{"024", "辽宁省沈阳市、铁岭市、抚顺市"},
                           {"0410", "辽宁省铁岭市"},
                           {"0755", "广东省深圳市"},
                           {"010", "北京市"},
                           {"0471", "内蒙古呼和浩特市"},
                           {"0999", "新疆伊犁哈萨克自治州"},
                           {"0992", "新疆伊犁哈萨克自治州"},
                           {"0400", "中国"}});
  AreaCodeTable table = AreaCodeTable::build(directory, {"010", "024", "0400", "0410", "0471", "0755", "0992", "0999"});
  EXPECT_EQ(code_of(table, "辽宁", "沈阳"), "024");
  EXPECT_EQ(code_of(table, "辽宁", "铁岭"), "0410");
  EXPECT_EQ(code_of(table, "辽宁", "抚顺"), "024");
  EXPECT_EQ(code_of(table, "广东", "深圳"), "0755");
  EXPECT_EQ(code_of(table, "北京", "北京"), "010");
  EXPECT_EQ(code_of(table, "内蒙古", "呼和浩特"), "0471");
  EXPECT_EQ(code_of(table, "新疆", "伊犁"), "0992");  // equal standing: the lower code
  EXPECT_EQ(table.ambiguous(), 1u);
  EXPECT_EQ(code_of(table, "广东", "广州"), "none");
}

TEST(AreaCodes, ResolvedFromTheLibrary) {
  PhoneLibrary library;
  AreaCodeTable table = AreaCodeTable::build(library);
  EXPECT_EQ(code_of(table, "广东", "深圳"), "0755");
  EXPECT_EQ(code_of(table, "北京", "北京"), "010");
  EXPECT_EQ(code_of(table, "上海", "上海"), "021");
  EXPECT_EQ(code_of(table, "江苏", "苏州"), "0512");
  EXPECT_EQ(code_of(table, "内蒙古", "呼和浩特"), "0471");
  EXPECT_EQ(code_of(table, "辽宁", "铁岭"), "0410");
  // Codes without valid numbers do not count, though the library would
  // describe them (it places all of 0331..0339 in 秦皇岛).
  EXPECT_EQ(library.describe("0331"), "");
  EXPECT_EQ(code_of(table, "河北", "秦皇岛"), "0335");
}

}  // namespace
}  // namespace pevro::tools
