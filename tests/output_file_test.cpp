// The output named on a command line: what it replaces, what it writes into,
// and what it leaves behind.
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standard_output.h"
#include "system_error_text.h"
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

// A close that fails (a file system that reports a write error only then,
// EIO injected here by strace) comes before the rename: the old file stays,
// nothing is left beside it, and the failure is said in words.
TEST(OutputFile, AFailedCloseLeavesTheOldFile) {
  ASSERT_EQ(::system("command -v strace > /dev/null"), 0) << "strace is needed for this test (scripts/setup.sh installs it)";
  TempDir dir;
  const fs::path target = dir.write("out.dat", "old");
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const fs::path said = dir.path() / "said";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string message = "committed";
    {
      OutputFile out(target.string());
      out.write("new");
      out.sync();
      char byte = 0;
      if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
      try {
        out.commit();
      } catch (const OutputFailure& e) {
        message = e.what();
      }
    }
    std::FILE* f = std::fopen(said.c_str(), "w");
    std::fputs(message.c_str(), f);
    std::fclose(f);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const std::string trace = "strace -qq -o /dev/null -e trace=close -e inject=close:error=EIO -p " +
                            std::to_string(child) + " &";
  ASSERT_EQ(::system(trace.c_str()), 0);
  // Until strace holds the child, its closes are not yet the ones that fail.
  for (int i = 0; i < 500; ++i) {
    const std::string status = read_file("/proc/" + std::to_string(child) + "/status");
    if (status.find("TracerPid:\t0\n") == std::string::npos) break;
    ::usleep(10000);
  }
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(read_file(said), "cannot close " + target.string() + ": Input/output error.");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.dat", "said"}));
}

// A descriptor the program was given (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written where it stands: appended to when it was
// opened for appending, never replaced or truncated.
TEST(OutputFile, OwnDescriptorsAreWrittenWhereTheyStand) {
  TempDir dir;
  const fs::path log = dir.write("log", "kept\n");
  const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  for (const std::string& path : {"/dev/fd/" + std::to_string(appending), "/proc/self/fd/" + std::to_string(appending)}) {
    OutputFile out(path);
    EXPECT_EQ(out.kind(), OutputFile::Kind::kDirect);
    out.write(path + "\n");
    out.commit();
  }
  ::close(appending);
  EXPECT_EQ(read_file(log), "kept\n/dev/fd/" + std::to_string(appending) + "\n/proc/self/fd/" +
                                std::to_string(appending) + "\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"log"});

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  {
    OutputFile out("/proc/self/fd/" + std::to_string(pipe_ends[1]));
    out.write("through the pipe");
    out.commit();
  }
  ::close(pipe_ends[1]);
  char got[32] = {};
  EXPECT_EQ(::read(pipe_ends[0], got, sizeof got), 16);
  EXPECT_STREQ(got, "through the pipe");
  // A descriptor open for reading only is no output, found before any work.
  try {
    OutputFile out("/proc/self/fd/" + std::to_string(pipe_ends[0]));
    FAIL() << "the read end of a pipe was taken for an output";
  } catch (const OutputFailure& e) {
    EXPECT_NE(std::string(e.what()).find("open for reading only"), std::string::npos) << e.what();
  }
  ::close(pipe_ends[0]);
}

// A run killed after its temporary file got its name leaves that name
// behind; the next run that replaces the same file removes it, once it is
// older than the run and no running writer holds its lock.
TEST(OutputFile, LeftoversOfAKilledRunAreRemovedByTheNext) {
  TempDir dir;
  const auto old_file = [&](const std::string& name) {
    const fs::path p = dir.write(name, "left");
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return p;
  };
  old_file("out.dat.tmp.Ab12Cd");
  const fs::path locked = old_file("out.dat.tmp.InUse1");
  old_file("other.dat.tmp.Ab12Cd");  // another file's
  old_file("out.dat.tmp.long123");   // not the pattern
  dir.write("out.dat.tmp.Fresh1", "a run that started with this one");
  const int writer = ::open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(writer, LOCK_SH), 0);

  write_whole((dir.path() / "out.dat").string(), "new");
  ::close(writer);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"other.dat.tmp.Ab12Cd", "out.dat", "out.dat.tmp.Fresh1",
                                                            "out.dat.tmp.InUse1", "out.dat.tmp.long123"}));
}

// Two names of one file, in every spelling a command line may use: an
// output meeting an input, or another output, is named with it; streams
// that take their outputs one after the other are never a clash.
TEST(FileClash, OneFileByAnyNameIsFoundAndNamed) {
  TempDir dir;
  const std::string in = dir.write("in.txt", "13800138000\n").string();
  const std::string folder = dir.path().string();
  ASSERT_EQ(::link(in.c_str(), (folder + "/hard.txt").c_str()), 0);
  fs::create_symlink("in.txt", dir.path() / "soft.txt");
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
  const int open_in = ::open(in.c_str(), O_RDONLY);
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(open_in);
  struct Case {
    std::vector<RunFile> inputs;
    std::vector<RunFile> outputs;
    std::string message;  // empty: no clash
  };
  const Case cases[] = {
      {{{in, "the input"}}, {{in, "-o"}}, "-o and the input are one file"},
      {{{in, "the input"}}, {{folder + "/hard.txt", "-o"}}, "-o and the input are one file"},
      {{{folder + "/soft.txt", "the input"}}, {{in, "-o"}}, "-o and the input are one file"},
      {{{in, "the input"}}, {{by_descriptor, "-o"}}, "-o and the input are one file"},
      {{{folder + "/fifo", "the input"}}, {{folder + "/fifo", "-o"}}, "-o and the input are one file"},
      {{{in, "the input"}}, {{folder + "/a.txt", "-o"}, {folder + "/./a.txt", "--report"}},
       "-o and --report are one file: one output would replace the other"},
      {{{in, "the input"}}, {{folder + "/a.txt", "-o"}, {folder + "/b.txt", "--report"}}, ""},
      {{{in, "the input"}}, {{"/dev/null", "-o"}, {"/dev/null", "--report"}}, ""},
      {{{folder + "/fifo", "the input"}}, {{folder + "/out", "-o"}}, ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> clash = find_file_clash(c.inputs, c.outputs);
    if (c.message.empty()) {
      EXPECT_FALSE(clash) << *clash;
    } else {
      ASSERT_TRUE(clash) << c.message;
      EXPECT_TRUE(clash->starts_with(c.message)) << *clash;
    }
  }
  ::close(open_in);
}

// Every errno a command-line program can meet on open, read, write, link,
// rename, fsync and close is said in words: the window's words where its
// error display has them, the system's description otherwise, never a
// number alone.
TEST(SystemErrorText, EveryErrnoOfAFileIsSaidInWords) {
  EXPECT_EQ(system_error_text(ENOENT), "File not found.");
  EXPECT_EQ(system_error_text(EACCES), "File access denied.");
  EXPECT_EQ(system_error_text(EPERM), "File access denied.");
  EXPECT_EQ(system_error_text(ENOSPC), "Disk full.");
  EXPECT_EQ(system_error_text(EMFILE), "Too many open files.");
  EXPECT_EQ(system_error_text(ENAMETOOLONG), "Invalid filename.");
  EXPECT_EQ(system_error_text(ELOOP), "Too many levels of symbolic links.");
  EXPECT_EQ(system_error_text(EROFS), "Read-only file system.");
  EXPECT_EQ(system_error_text(EBADF), "Bad file descriptor.");
  EXPECT_EQ(system_error_text(EIO), "Input/output error.");
  const int met[] = {EACCES, EAGAIN,  EBADF,  EBUSY,  EDQUOT,     EEXIST, EFAULT,       EFBIG,  EINTR,
                     EINVAL, EIO,     EISDIR, ELOOP,  EMFILE,     EMLINK, ENAMETOOLONG, ENFILE, ENODEV,
                     ENOENT, ENOLCK,  ENOMEM, ENOSPC, ENOTDIR,    ENOTEMPTY, ENXIO,     EOPNOTSUPP,
                     EOVERFLOW, EPERM, EPIPE, EROFS, ESPIPE,      ESTALE, ETXTBSY,      EXDEV,  ECONNRESET,
                     ENOTCONN, ETIMEDOUT, EDESTADDRREQ, EREMOTEIO, EUCLEAN, ENOMEDIUM};
  for (const int err : met) {
    const std::string text = system_error_text(err);
    EXPECT_TRUE(text.ends_with('.')) << err << ": " << text;
    EXPECT_EQ(text.find("error " + std::to_string(err)), std::string::npos) << err << ": " << text;
    EXPECT_GE(std::count(text.begin(), text.end(), ' ') + 1, 2) << err << ": " << text;
  }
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
