// A phone.dat file's entries as data-file ranges. The rules:
//   - province, city and area code are the record's texts; an empty one
//     becomes "未知", as in the default set; the zip code is not kept;
//   - the card type is written by its name as the format defines it,
//     virtual-operator names included (4 中国电信虚拟运营商 ... 8);
//   - every text passes the checks a CSV field passes (valid UTF-8, no
//     space or control character, held by GBK, area code with its leading
//     zero); a province written with its suffix goes in the short form;
//   - consecutive prefixes with equal texts become one range.
// A problem names its entry by its place in the index, counted from 1 as
// the user counts, in front of its message: "index entry 4: prefix
// 1300003: ...".
#pragma once

#include "import/import_result.h"
#include "import/phonedat_file.h"

namespace pevro::tools {

ImportResult import_phonedat(const PhoneDat& dat);

}  // namespace pevro::tools
