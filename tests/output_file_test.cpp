// The output named on a command line: what it replaces, what it writes into,
// and what it leaves behind.
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standard_output.h"
#include "temp_dir.h"

namespace pevro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::read_file;

mode_t mode_of(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_whole(const std::string& path, std::string_view bytes) {
  OutputFile out(path);
  out.write(bytes);
  out.commit();
}

TEST(OutputFile, ReplacesARegularFileWholeAndKeepsItsMode) {
  TempDir dir;
  const fs::path target = dir.write("out.dat", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  {
    OutputFile out(target.string());
    EXPECT_EQ(out.kind(), OutputFile::Kind::kReplace);
    out.write("new");
    // Until the commit, readers see the old file and the folder holds
    // nothing else.
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.dat"});
    out.commit();
  }
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.dat"});
}

TEST(OutputFile, ANewFileTakesTheUmask) {
  TempDir dir;
  const mode_t old_mask = ::umask(027);
  write_whole((dir.path() / "new.dat").string(), "x");
  ::umask(old_mask);
  EXPECT_EQ(mode_of(dir.path() / "new.dat"), 0640u);
}

TEST(OutputFile, ALinkIsFollowedAndStaysALink) {
  TempDir dir;
  const fs::path real = dir.write("real.dat", "old");
  fs::create_directory(dir.path() / "links");
  fs::create_symlink("../real.dat", dir.path() / "links" / "link.dat");
  write_whole((dir.path() / "links" / "link.dat").string(), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links" / "link.dat"));
  EXPECT_EQ(read_file(real), "new");
  EXPECT_EQ(names_in(dir.path() / "links"), std::vector<std::string>{"link.dat"});
}

TEST(OutputFile, AFolderIsRefusedBeforeAnyWork) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  try {
    OutputFile out((dir.path() / "sub").string());
    FAIL() << "a folder was accepted";
  } catch (const OutputFailure& e) {
    EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

TEST(OutputFile, AMissingFolderIsNamed) {
  TempDir dir;
  const std::string path = (dir.path() / "no" / "out.dat").string();
  try {
    OutputFile out(path);
    FAIL() << "a missing folder was accepted";
  } catch (const OutputFailure& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("File not found."), std::string::npos) << e.what();
  }
}

TEST(OutputFile, DevicesAndPipesAreWrittenInto) {
  TempDir dir;
  // A device node of our own, the same device as /dev/null; only root may
  // make one.
  const fs::path node = dir.path() / "nulldev";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    OutputFile out(node.string());
    EXPECT_EQ(out.kind(), OutputFile::Kind::kDirect);
    out.write("gone");
    out.commit();
    struct stat st;
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
  }

  const fs::path fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [&] { return read_file(fifo); });
  write_whole(fifo.string(), "through the pipe");
  EXPECT_EQ(reader.get(), "through the pipe");
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST(OutputFile, DashIsStandardOutput) {
  OutputFile out("-");
  EXPECT_EQ(out.kind(), OutputFile::Kind::kStandardOutput);
  EXPECT_EQ(out.fd(), STDOUT_FILENO);
}

TEST(OutputFile, AKilledRunLeavesTheOldFileAndNothingElse) {
  TempDir dir;
  const fs::path target = dir.write("out.dat", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile out(target.string());
    out.write(std::string(3 << 20, 'x'));
    out.flush();
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.dat"});
}

// Runs `body` in a child whose standard output is `path` (or closed when
// empty) and returns its exit status and what it said on standard error.
std::pair<int, std::string> finish_in_child(const std::string& path, void (*body)()) {
  TempDir dir;
  const fs::path err = dir.path() / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(e, STDERR_FILENO);
    if (path.empty()) {
      ::close(STDOUT_FILENO);
    } else {
      const int o = ::open(path.c_str(), O_WRONLY);
      ::dup2(o, STDOUT_FILENO);
    }
    body();
    ::_exit(finish_standard_output("prog", 0, 1));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(err)};
}

TEST(StandardOutput, AFailedWriteIsAMessageAndAFailingStatus) {
  const auto write_some = [] { std::printf("report\n"); };
  const auto write_nothing = [] {};

  const auto [full_status, full_err] = finish_in_child("/dev/full", write_some);
  EXPECT_EQ(full_status, 1);
  // The reason is known when the failure comes at the final flush, even
  // where std::cout's flush meets it first; not when an earlier line's
  // write failed.
  EXPECT_EQ(full_err, "prog: cannot write to standard output: Disk full.\n");

  EXPECT_EQ(finish_in_child("", write_some).first, 1);
  EXPECT_EQ(finish_in_child("", write_nothing), std::make_pair(0, std::string()));
  EXPECT_EQ(finish_in_child("/dev/null", write_some), std::make_pair(0, std::string()));
}

}  // namespace
}  // namespace pevro
