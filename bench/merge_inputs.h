// Inputs for timing merge and diff, made from the default set and a fixed
// random stream alone: a phone.dat that knows more prefixes than the default set, as
// a user's newer file would, and pairs of data files a monthly update
// apart.
#pragma once

#include <string>

namespace pevro::bench {

// A phone.dat of `prefixes` prefixes (at most the default set's 554,300),
// blocks of 1,000 of the default set's: its places where it has one, with
// some runs of 100 moved to another place, and a place everywhere the
// default set has none, as files that place the newer segments have.
std::string generated_phonedat(const std::string& default_set, int prefixes);

// Writes phone.dat (`prefixes`), old.dat and new.dat (`records` each) to
// `folder`, for timing pevro-data itself (bench/data_tools.sh).
void write_merge_input(const std::string& folder, const std::string& default_set_path, int prefixes, int records);

}  // namespace pevro::bench
