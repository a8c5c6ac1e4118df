#include "import/phonedat_file.h"

#include <array>
#include <map>
#include <optional>
#include <unordered_map>

namespace pevro::tools {
namespace {

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

void put_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

PhoneDatError refuse(std::string message, std::int64_t entry, std::uint64_t offset) {
  return PhoneDatError{std::move(message), entry, offset};
}

// Splits "a|b|c|d" into exactly four parts.
bool split_record(std::string_view text, PhoneDatRecord& record) {
  std::string* parts[] = {&record.province, &record.city, &record.zip, &record.area_code};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t bar = text.find('|');
    if ((bar == std::string_view::npos) != (i == 3)) return false;
    parts[i]->assign(text.substr(0, bar));
    if (bar != std::string_view::npos) text.remove_prefix(bar + 1);
  }
  return true;
}

// Why the head's first four bytes are not a version, if they are not.
std::optional<PhoneDatError> version_fault(std::string_view bytes) {
  for (std::size_t i = 0; i < 4; ++i)
    if (bytes[i] < '0' || bytes[i] > '9')
      return refuse("the version (bytes 0-3) is not four ASCII digits, so this is not a phone.dat file", -1, i);
  return std::nullopt;
}

}  // namespace

std::string_view phonedat_card_type(std::uint8_t code) {
  static constexpr std::string_view kNames[] = {
      "",           "中国移动",           "中国联通",           "中国电信",         "中国电信虚拟运营商",
      "中国联通虚拟运营商", "中国移动虚拟运营商", "中国广电", "中国广电虚拟运营商",
  };
  return code < std::size(kNames) ? kNames[code] : std::string_view();
}

Result<PhoneDat, PhoneDatError> read_phonedat(std::string_view bytes) {
  PhoneDat dat;
  if (bytes.size() < kPhoneDatHeadSize)
    return refuse("the file has " + std::to_string(bytes.size()) + " bytes, fewer than the 8 of its head",
                  -1, 0);
  if (std::optional<PhoneDatError> fault = version_fault(bytes)) return *fault;
  dat.version.assign(bytes.substr(0, 4));

  const std::uint64_t index = le32(bytes, 4);
  if (index < kPhoneDatHeadSize || index > bytes.size())
    return refuse("the index offset " + std::to_string(index) + " lies outside the file (8 to " +
                      std::to_string(bytes.size()) + ")",
                  -1, 4);
  const std::uint64_t index_bytes = bytes.size() - index;
  if (index_bytes % kPhoneDatEntrySize != 0)
    return refuse("the index (" + std::to_string(index_bytes) + " bytes from offset " + std::to_string(index) +
                      ") is not a whole number of 9-byte entries",
                  static_cast<std::int64_t>(index_bytes / kPhoneDatEntrySize),
                  index + index_bytes / kPhoneDatEntrySize * kPhoneDatEntrySize);
  const std::uint64_t count = index_bytes / kPhoneDatEntrySize;
  if (count == 0) return refuse("the index holds no entries", 0, index);

  // Records are shared by many entries; each is split once. By offset: its
  // number in dat.records.
  std::unordered_map<std::uint64_t, std::uint32_t> records;
  dat.entries.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = index + i * kPhoneDatEntrySize;
    const auto position = static_cast<std::int64_t>(i);
    const auto prefix = static_cast<std::int32_t>(le32(bytes, at));
    const std::uint64_t record = le32(bytes, at + 4);
    const auto card = static_cast<std::uint8_t>(bytes[at + 8]);
    if (prefix < 1'000'000 || prefix > 9'999'999)
      return refuse("the prefix " + std::to_string(prefix) + " is not 7 digits", position, at);
    if (!dat.entries.empty() && prefix <= dat.entries.back().prefix)
      return refuse("the prefix " + std::to_string(prefix) +
                        (prefix == dat.entries.back().prefix ? " repeats" : " follows") + " the prefix " +
                        std::to_string(dat.entries.back().prefix) + ": the index is not sorted",
                    position, at);
    if (phonedat_card_type(card).empty())
      return refuse("the card type " + std::to_string(card) + " is none of 1 to 8", position, at + 8);
    if (record < kPhoneDatHeadSize || record >= index)
      return refuse("the record offset " + std::to_string(record) + " lies outside the records (8 to " +
                        std::to_string(index) + ")",
                    position, at + 4);
    auto found = records.find(record);
    if (found == records.end()) {
      if (record != kPhoneDatHeadSize && bytes[record - 1] != '\0')
        return refuse("the record offset " + std::to_string(record) +
                          " lies inside a record: records start after the head or after a NUL",
                      position, at + 4);
      const std::string_view area = bytes.substr(record, index - record);
      const std::size_t nul = area.find('\0');
      if (nul == std::string_view::npos)
        return refuse("the record at offset " + std::to_string(record) + " has no NUL before the index", position,
                      record);
      PhoneDatRecord texts;
      if (!split_record(area.substr(0, nul), texts))
        return refuse("the record at offset " + std::to_string(record) +
                          " is not four texts separated by \"|\" (province|city|zip|area_code)",
                      position, record);
      found = records.emplace(record, static_cast<std::uint32_t>(dat.records.size())).first;
      dat.records.push_back(std::move(texts));
    }
    dat.entries.push_back(PhoneDatEntry{prefix, card, found->second});
  }
  return dat;
}

Result<std::string, PhoneDatError> load_phonedat(ByteSource& source) {
  std::string bytes;
  std::array<char, 1 << 14> block;
  // The head alone first: most that is not a phone.dat file is refused by it.
  std::size_t want = kPhoneDatHeadSize;
  for (;;) {
    const std::size_t old = bytes.size();
    const std::size_t got = source.read(block.data(), want);
    bytes.append(block.data(), got);
    if (got == 0) return bytes;
    if (old < kPhoneDatHeadSize && bytes.size() >= kPhoneDatHeadSize) {
      if (std::optional<PhoneDatError> fault = version_fault(bytes)) return *fault;
    }
    if (bytes.size() > kMaxPhoneDatBytes)
      return refuse("the file runs past " + std::to_string(kMaxPhoneDatBytes >> 20) +
                        " MiB, more than a phone.dat file holds (an entry for every 7-digit prefix is 81 MB)",
                    -1, kMaxPhoneDatBytes);
    want = bytes.size() < kPhoneDatHeadSize ? kPhoneDatHeadSize - bytes.size() : block.size();
  }
}

bool looks_like_phonedat(std::string_view bytes) {
  if (bytes.size() < kPhoneDatHeadSize + kPhoneDatEntrySize) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  const std::uint64_t index = le32(bytes, 4);
  if (index < kPhoneDatHeadSize || index >= bytes.size() || (bytes.size() - index) % kPhoneDatEntrySize != 0)
    return false;
  const std::uint32_t prefix = le32(bytes, index);
  const std::uint64_t record = le32(bytes, index + 4);
  return prefix >= 1'000'000 && prefix <= 9'999'999 && record >= kPhoneDatHeadSize && record < index &&
         !phonedat_card_type(static_cast<std::uint8_t>(bytes[index + 8])).empty();
}

std::string write_phonedat(std::string_view version, const std::vector<PhoneDatRow>& entries) {
  std::string records;
  std::map<std::string, std::uint32_t> offsets;
  std::vector<std::uint32_t> entry_records;
  for (const PhoneDatRow& e : entries) {
    const std::string text = e.province + "|" + e.city + "|" + e.zip + "|" + e.area_code;
    auto [it, fresh] = offsets.try_emplace(text, static_cast<std::uint32_t>(kPhoneDatHeadSize + records.size()));
    if (fresh) records.append(text).push_back('\0');
    entry_records.push_back(it->second);
  }
  std::string out(version.substr(0, 4));
  out.resize(4, '0');
  put_le32(out, static_cast<std::uint32_t>(kPhoneDatHeadSize + records.size()));
  out += records;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    put_le32(out, static_cast<std::uint32_t>(entries[i].prefix));
    put_le32(out, entry_records[i]);
    out += static_cast<char>(entries[i].card_type);
  }
  return out;
}

}  // namespace pevro::tools
