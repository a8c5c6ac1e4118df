// The lookup's fixed texts, in UTF-8. "未知" is also kept in GBK because it
// stands in for a region text read from the file.
#pragma once

#include <string_view>

namespace pevro::text {

inline constexpr std::string_view kRejectedInput = "输入错误";
inline constexpr std::string_view kRejectedInputCaption = "请检查(号码要有效)";
inline constexpr std::string_view kDataFileMissing = "数据文件丢失";
inline constexpr std::string_view kDataFileMissingCaption = "请检查";
inline constexpr std::string_view kUnknown = "未知";
inline constexpr std::string_view kUnknownGbk = "\xCE\xB4\xD6\xAA";

}  // namespace pevro::text
