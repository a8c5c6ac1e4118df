#include "bench_data.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>

#include "gbk_text.h"

namespace pevro::bench {
namespace {

// A spread of places and carriers, so region texts vary as they do in real
// files (two to four Chinese characters per field).
const char* const kPlaces[] = {
    "北京 北京 010",        "上海 上海 021",          "广东 广州 020",      "广东 深圳 0755",
    "江苏 南京 025",        "江苏 苏州 0512",         "浙江 杭州 0571",     "四川 成都 028",
    "湖北 武汉 027",        "陕西 西安 029",          "内蒙古 呼和浩特 0471", "黑龙江 哈尔滨 0451",
    "新疆 乌鲁木齐 0991",   "广西 南宁 0771",         "云南 西双版纳 0691", "河南 郑州 0371",
};
const char* const kCarriers[] = {"中国移动", "中国联通", "中国电信", "中国广电"};

class Cleanup {
 public:
  ~Cleanup() {
    std::error_code ignored;
    for (const auto& dir : dirs) std::filesystem::remove_all(dir, ignored);
  }
  std::vector<std::string> dirs;
};
Cleanup cleanup;

// The records of a bench file; `updated` gives the same ranges after an
// update, one record in twenty with another region, one in two hundred gone.
std::string file_text(int records, bool updated, std::vector<std::int32_t>* covered_keys) {
  std::vector<std::string> regions;
  for (const char* place : kPlaces) {
    for (const char* carrier : kCarriers) {
      std::string gbk;
      utf8_to_gbk(std::string(" ") + place + " " + carrier, gbk);
      regions.push_back(gbk);
    }
  }

  std::mt19937 rng(static_cast<unsigned>(records));
  std::mt19937 update_rng(1);
  // One record per 7-digit prefix or so, as in real files: 500,000 records
  // stay below 2,000,000.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(regions.size()) - 1), gap(0, 7), span(0, 15);
  std::uniform_int_distribution<int> update(0, 199);
  std::string text;
  text.reserve(static_cast<std::size_t>(records) * 42);
  std::int32_t low = 1'300'000;
  if (covered_keys) covered_keys->reserve(static_cast<std::size_t>(records));
  for (int i = 0; i < records; ++i) {
    const std::int32_t high = low + (span(rng) == 0 ? 1 : 0);
    std::size_t region = static_cast<std::size_t>(pick(rng));
    const int change = updated ? update(update_rng) : 199;
    if (change < 10) region = (region + 1 + static_cast<std::size_t>(change)) % regions.size();
    if (change != 10) text += std::to_string(low) + ' ' + std::to_string(high) + regions[region] + "\r\n";
    if (covered_keys) covered_keys->push_back(low);
    low = high + 1 + (gap(rng) == 0 ? 1 : 0);
  }
  return text;
}

BenchFile make_file(int records, const std::string& folder) {
  BenchFile file;
  file.folder = folder;
  file.path = folder + "/pevro.dat";
  const std::string text = file_text(records, false, &file.covered_keys);
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.path.c_str(), "wb"), &std::fclose);
  if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) {
    throw std::runtime_error("cannot write " + file.path);
  }
  file.bytes = text.size();
  return file;
}

}  // namespace

const BenchFile& bench_file(int records) {
  static std::map<int, BenchFile> files;
  auto it = files.find(records);
  if (it == files.end()) {
    std::string folder = (std::filesystem::temp_directory_path() / "pevro-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw std::runtime_error("mkdtemp failed");
    cleanup.dirs.push_back(folder);
    it = files.emplace(records, make_file(records, folder)).first;
  }
  return it->second;
}

std::string bench_file_text(int records, bool updated) { return file_text(records, updated, nullptr); }

void write_text(const std::string& path, const std::string& text) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) {
    throw std::runtime_error("cannot write " + path);
  }
}

namespace {

// Calls `row(number)` for each of `numbers` random covered numbers, the same
// ones for the same arguments.
template <typename Row>
void for_each_number(const BenchFile& file, int numbers, Row row) {
  std::mt19937 rng(static_cast<unsigned>(numbers));
  char number[16];
  for (int i = 0; i < numbers; ++i) {
    const std::int32_t key = file.covered_keys[rng() % file.covered_keys.size()];
    const int n = std::snprintf(number, sizeof number, "%d%04u", key, static_cast<unsigned>(rng() % 10000));
    row(std::string_view(number, static_cast<std::size_t>(n)), i);
  }
}

}  // namespace

std::string batch_numbers(const BenchFile& file, int numbers) {
  std::string text;
  text.reserve(static_cast<std::size_t>(numbers) * 12);
  for_each_number(file, numbers, [&](std::string_view number, int) {
    text += number;
    text += '\n';
  });
  return text;
}

std::string batch_csv(const BenchFile& file, int numbers) {
  std::string text;
  text.reserve(static_cast<std::size_t>(numbers) * 32);
  char line[64];
  for_each_number(file, numbers, [&](std::string_view number, int i) {
    const int n = std::snprintf(line, sizeof line, "C%07d,%.*s,2024-%02d-%02d\n", i, static_cast<int>(number.size()),
                                number.data(), 1 + i % 12, 1 + i % 28);
    text.append(line, static_cast<std::size_t>(n));
  });
  return text;
}

void write_batch_input(const std::string& folder, int records, int numbers) {
  std::filesystem::create_directories(folder);
  const BenchFile file = make_file(records, folder);
  write_text(folder + "/numbers.txt", batch_numbers(file, numbers));
  write_text(folder + "/numbers.csv", batch_csv(file, numbers));
}

}  // namespace pevro::bench
