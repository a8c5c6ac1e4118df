#include "dataset/card_type_names.h"


namespace pevro::tools {
namespace {

struct Form {
  std::string_view written;
  std::string_view full;
};

// The four networks and the virtual operators on each, in the ways lists
// and spreadsheets shorten "中国移动" and "中国移动虚拟运营商".
constexpr Form kForms[] = {
    {"移动", "中国移动"},
    {"联通", "中国联通"},
    {"电信", "中国电信"},
    {"广电", "中国广电"},
    {"移动虚拟", "中国移动虚拟运营商"},
    {"联通虚拟", "中国联通虚拟运营商"},
    {"电信虚拟", "中国电信虚拟运营商"},
    {"广电虚拟", "中国广电虚拟运营商"},
    {"虚拟移动", "中国移动虚拟运营商"},
    {"虚拟联通", "中国联通虚拟运营商"},
    {"虚拟电信", "中国电信虚拟运营商"},
    {"虚拟广电", "中国广电虚拟运营商"},
    {"移动虚拟运营商", "中国移动虚拟运营商"},
    {"联通虚拟运营商", "中国联通虚拟运营商"},
    {"电信虚拟运营商", "中国电信虚拟运营商"},
    {"广电虚拟运营商", "中国广电虚拟运营商"},
    {"中国移动虚拟", "中国移动虚拟运营商"},
    {"中国联通虚拟", "中国联通虚拟运营商"},
    {"中国电信虚拟", "中国电信虚拟运营商"},
    {"中国广电虚拟", "中国广电虚拟运营商"},
};

}  // namespace

std::optional<std::string> card_type_full_form(std::string_view name) {
  for (const Form& form : kForms)
    if (name == form.written) return std::string(form.full);
  return std::nullopt;
}

}  // namespace pevro::tools
