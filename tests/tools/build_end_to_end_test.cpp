#include <gtest/gtest.h>

#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

using pevro::testing::TempDir;
using testing::quote;
using testing::run;

TEST(BuildCommand, OutputPassesStrictCheckAndAnswersKnownNumbers) {
  TempDir dir;
  const std::string data = (dir.path() / "pevro.dat").string();
  testing::Run build = run(std::string(PEVRO_DATA_EXE) + " build -o " + quote(data) + " 2>&1");
  ASSERT_EQ(build.status, 0) << build.out;

  testing::Run check = run(std::string(PEVRO_DATA_EXE) + " check --strict " + quote(data));
  EXPECT_EQ(check.status, 0) << check.out.substr(0, 2000);
  EXPECT_NE(check.out.find(" 0 errors, 0 warnings"), std::string::npos) << check.out.substr(0, 2000);

  testing::Run lookup = run(std::string(PEVRO_LOOKUP_EXE) + " --data " + quote(data) +
                            " 13800138000 13912345678 18612345678 1000000");
  EXPECT_EQ(lookup.status, 0) << lookup.out;
  EXPECT_EQ(lookup.out,
            "13800138000\t北京\t北京\t010\t中国移动\n"
            "13912345678\t江苏\t常州\t0519\t中国移动\n"
            "18612345678\t北京\t北京\t010\t中国联通\n"
            "1000000\t未知\t未知\t未知\t未知\n");
}

}  // namespace
}  // namespace pevro::tools
