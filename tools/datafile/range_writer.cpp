#include "datafile/range_writer.h"

#include "common/text.h"
#include "gbk_text.h"
#include "input_limits.h"

namespace pevro::tools {

std::vector<RangeLine> merge_ranges(const std::vector<PrefixRegion>& rows) {
  std::vector<RangeLine> ranges;
  for (const PrefixRegion& row : rows) {
    if (!ranges.empty() && ranges.back().region == row.region &&
        static_cast<std::int64_t>(ranges.back().high) + 1 == row.prefix) {
      ranges.back().high = row.prefix;
    } else {
      ranges.push_back(RangeLine{row.prefix, row.prefix, row.region});
    }
  }
  return ranges;
}

std::string region_text(std::string_view province, std::string_view city,
                        std::string_view area_code, std::string_view card_type) {
  std::string text;
  text.reserve(province.size() + city.size() + area_code.size() + card_type.size() + 3);
  text.append(province).append(" ").append(city).append(" ");
  text.append(area_code).append(" ").append(card_type);
  return text;
}

std::array<std::string_view, 4> region_fields(std::string_view joined) {
  std::array<std::string_view, 4> fields;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t space = joined.find(' ');
    fields[i] = joined.substr(0, space);
    joined.remove_prefix(space == std::string_view::npos ? joined.size() : space + 1);
  }
  fields[3] = joined;
  return fields;
}

std::string record_too_long_text(std::size_t gbk_bytes) {
  return "the record's text is " + std::to_string(gbk_bytes) + " bytes, longer than " +
         byte_count_text(kMaxRowBytes) + ", the limit of a row, past which pevro-lookup reads no record";
}

Result<void> write_data_file(OutputFile& out, const std::vector<RangeLine>& ranges,
                             const std::vector<std::string>& regions) {
  std::vector<std::string> encoded(regions.size());
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (!pevro::utf8_to_gbk(regions[i], encoded[i]))
      return Failure{"region text is not encodable in GBK: " + quoted_excerpt(regions[i])};
    // As the record holds it: from the space after the high bound.
    if (encoded[i].size() + 1 > kMaxRowBytes) return Failure{record_too_long_text(encoded[i].size() + 1)};
  }
  try {
    std::string line;
    for (const RangeLine& r : ranges) {
      line.clear();
      line.append(std::to_string(r.low)).append(" ").append(std::to_string(r.high)).append(" ");
      line.append(encoded[r.region]).append("\r\n");
      out.write(line);
    }
    out.sync();
  } catch (const OutputFailure& failure) {
    return from_output_failure(failure);
  }
  return {};
}

}  // namespace pevro::tools
