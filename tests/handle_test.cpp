// pevro::Handle: a database replaced while other threads look numbers up.
// Run once under ThreadSanitizer too (bench/README.md, "The library, beside
// today's lookups", gives the build).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pevro/pevro.h"
#include "test_files.h"

namespace pevro {
namespace {

using testing::gbk;
using testing::TempDir;

// Two data files that answer the same numbers differently, and two that
// must never replace them.
struct Files {
  // Declared first because members are initialized in order and the paths below are made from it;
  // it is also destroyed last.
  TempDir dir;
  std::filesystem::path old_file = dir.write("old.dat", "1380000 1389999 " + gbk("北京 北京 010 中国移动") + "\r\n" +
                                                            "1390000 1399999 " + gbk("北京 北京 010 中国联通") + "\r\n");
  std::filesystem::path new_file = dir.write("new.dat", "1380000 1389999 " + gbk("上海 上海 021 中国移动") + "\r\n" +
                                                            "1390000 1399999 " + gbk("上海 上海 021 中国联通") + "\r\n");
  // The first row is good and the second is not, so the load fails only after it has read
  // something usable.
  std::filesystem::path malformed = dir.write("bad.dat", "1380000 1389999 " + gbk("广州 广州 020 中国移动") + "\r\n" +
                                                             "13x 1399999 " + gbk("广州") + "\r\n");
  std::filesystem::path missing = dir.path() / "missing.dat";
};

TEST(HandleTest, ReloadKeepsTheOldDatabaseUnlessTheNewFileIsClean) {
  Files files;
  Handle handle(files.old_file);
  const std::shared_ptr<const Database> first = handle.get();
  EXPECT_EQ(first->lookup("13800138000").city, "北京");

  std::string why;
  EXPECT_FALSE(handle.reload(files.missing, &why));
  EXPECT_EQ(why, "cannot open the data file " + files.missing.string() + ": File not found.");
  EXPECT_FALSE(handle.reload(files.malformed, &why));
  EXPECT_EQ(why, files.malformed.string() + ":2: Invalid numeric input");
  EXPECT_FALSE(handle.reload(files.dir.path()));
  // Compares pointers, not contents: after three failed reloads the handle must still give the
  // very same database object.
  EXPECT_EQ(handle.get(), first);

  EXPECT_TRUE(handle.reload(files.new_file, &why));
  EXPECT_EQ(handle.get()->lookup("13800138000").city, "上海");
  // A database already held stays whole.
  EXPECT_EQ(first->lookup("13800138000").city, "北京");
  // The shared pointer in first keeps the old database alive after the swap, path included.
  EXPECT_EQ(first->info().path, files.old_file);

  EXPECT_THROW(Handle(std::shared_ptr<const Database>()), std::invalid_argument);
}

TEST(HandleTest, FourThreadsLookUpWhileItReloads) {
  Files files;
  Handle handle(files.old_file);
  std::atomic<bool> done{false};
  std::atomic<long> batches{0};
  std::vector<std::thread> readers;
  // One slot for each thread, sized before any starts; a thread writes only its own, and the main
  // thread reads them after the joins, so no lock is needed.
  std::vector<std::string> faults(4);
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      // The first number falls in the 138 row, the next two in the 139 row once prefix, spaces and
      // ".0" are dropped, and the last is rejected. Both files give the 139 row the same card
      // type, so only the city tells them apart.
      const std::vector<std::string_view> numbers = {"13800138000", "+86 139 1234 5678", "13912345678.0", "abc"};
      std::vector<Answer> answers(numbers.size());
      while (!done.load()) {
        // Taken once for each batch and held to its end, so a reload in between cannot change or
        // free the database in use.
        const std::shared_ptr<const Database> db = handle.get();
        db->lookup(numbers, answers);
        // Each batch answers from one file, whichever it is.
        const std::string_view city = answers[0].city;
        const bool whole = (city == "北京" || city == "上海") && answers[1].city == city &&
                           answers[2].city == city && answers[1].card_type == "中国联通" &&
                           answers[3].outcome == Outcome::rejected;
        if (!whole && faults[t].empty()) faults[t] = std::string(city) + "/" + std::string(answers[1].city);
        batches.fetch_add(1);
      }
    });
  }
  int swaps = 0;
  // Runs until both counts are reached, since 200 rounds alone might finish before the readers
  // have done much.
  for (int round = 0; round < 200 || batches.load() < 1000; ++round) {
    std::string why;
    // EXPECT rather than ASSERT: returning here would destroy threads not yet joined, which ends
    // the process.
    EXPECT_FALSE(handle.reload(round % 2 ? files.malformed : files.missing, &why));
    EXPECT_FALSE(why.empty());
    // Even rounds load the new file and odd rounds the old one, so each success changes the
    // answers: round 0 moves to 上海, round 1 back to 北京.
    swaps += handle.reload(round % 2 ? files.old_file : files.new_file);
  }
  // Must come before the joins, as the readers loop until they see it.
  done = true;
  for (std::thread& reader : readers) reader.join();
  for (const std::string& fault : faults) EXPECT_EQ(fault, "");
  EXPECT_GE(swaps, 200);
  EXPECT_GE(batches.load(), 1000);
}

}  // namespace
}  // namespace pevro
