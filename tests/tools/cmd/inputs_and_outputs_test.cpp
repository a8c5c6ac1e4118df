// pevro-data against inputs that never end and outputs of every kind: memory
// stays bounded, -o writes into what it should write into and replaces only
// what it should replace, every write to standard output is checked, and a
// killed import leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "import/phonedat_file.h"
#include "input_limits.h"
#include "test_files.h"
#include "tool_run.h"

namespace pevro::tools {
namespace {

namespace fs = std::filesystem;
using pevro::testing::gbk;
using pevro::testing::read_file;
using pevro::testing::TempDir;
using testing::quote;
using testing::run;

std::string data_tool() { return quote(PEVRO_DATA_EXE) + " "; }

// `command` with `cat` at the other end of the FIFO `fifo` (cat_args: "fifo
// > file" to read it, "file > fifo" to write it), in the background. The
// FIFO is opened once more after the command, so that cat never waits for
// a program that did not open it; the exit status is the command's.
std::string with_cat_at_fifo(const std::string& cat_args, const std::string& command) {
  return "{ cat " + cat_args + " 2>/dev/null & } && " + command +
         "; status=$?; exec 3<>fifo; exec 3>&-; wait; exit $status";
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kTable = "1380013,北京,北京,010,中国移动\n";
const std::string kDataFile = "1380013 1380013 " + gbk("北京 北京 010 中国移动") + "\r\n";

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers reserve more address space than any limit leaves: the
// paths are still run, on less input, without the limit.
constexpr bool kMemoryLimit = false;
constexpr const char* kEndless = "head -c 8M /dev/zero";
#else
constexpr bool kMemoryLimit = true;
// A quarter of a gigabyte: read whole or without a limit on a row, it
// would not fit under the limit below.
constexpr const char* kEndless = "head -c 256M /dev/zero";
#endif
// Address space, not resident memory: the program with its libraries
// takes some 64 MiB of it before reading a byte; this leaves 128 more.
constexpr const char* kLimit = "ulimit -v 196608; ";

struct EndlessCase {
  const char* name;
  std::string command;  // after "pevro-data "
  int status;
  std::string message;  // what standard error must say
};

TEST(EndlessInput, EveryModeStaysUnderAMemoryLimit) {
  TempDir dir;
  const std::string out = quote((dir.path() / "out.dat").string());
  const std::string endless = kEndless;
  const EndlessCase cases[] = {
      {"a row without a line end", "import -o " + out + " - < <(" + endless + ")", 1,
       "-:1: longer than 1 MiB, the limit of a row"},
      {"a quote never closed", "import -o " + out + " - < <(printf '\"'; " + endless + ")", 1,
       "-:1: longer than 1 MiB"},
      {"bad rows without end", "import -o " + out + " - < <(yes x | head -n 3000000)", 1,
       "... and 2999000 more unusable rows"},
      {"phone.dat", "import --format phonedat -o " + out + " - < <(" + endless + ")", 1,
       "not four ASCII digits"},
      {"export", "export - < <(" + endless + ")", 1, "-:1: the line is longer than 1 MiB"},
      {"export of a record that never ends", "export - < <(printf '1380000 1380000 '; " + endless + " | tr '\\0' A)",
       1, "-:1: the record's text is longer than 1 MiB"},
      {"a device as import's input", "import -o " + out + " /dev/zero", 1, "/dev/zero: is a character device"},
      {"a device as phone.dat", "import --format phonedat -o " + out + " /dev/zero", 1,
       "/dev/zero: is a character device"},
      {"a device as export's input", "export /dev/zero", 1, "/dev/zero: is a character device"},
      {"a device for check", "check /dev/zero", 2, "/dev/zero: is a character device, not a regular file"},
      {"a device for stats", "stats /dev/zero", 2, "/dev/zero: is a character device, not a regular file"},
      {"a device as import's standard input", "import -o " + out + " - < /dev/zero", 1,
       "standard input: is a character device, not a file to read"},
      {"a device as a merge source", "merge -o " + out + " - default < /dev/zero", 1,
       "standard input: is a character device, not a file to read"},
  };
  for (const EndlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::Run r = run(std::string(kMemoryLimit ? kLimit : "") + data_tool() + c.command + " >/dev/null");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("alloc"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.dat"));
  }
}

TEST(EndlessInput, FoldersAndFifosAreNamedForWhatTheyAre) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  for (const char* command : {"check", "stats"}) {
    SCOPED_TRACE(command);
    const testing::Run fifo = run(data_tool() + command + " " + quote((dir.path() / "fifo").string()));
    EXPECT_EQ(fifo.status, 2);
    EXPECT_NE(fifo.err.find("fifo: is a FIFO, not a regular file"), std::string::npos) << fifo.err;
    const testing::Run folder = run(data_tool() + command + " " + quote(dir.path().string()));
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find(": is a folder, not a regular file"), std::string::npos) << folder.err;
  }
  // import reads a FIFO as the pipe it is.
  dir.write("in.csv", kTable);
  const testing::Run piped = run("cd " + quote(dir.path().string()) + " && " +
                                 with_cat_at_fifo("in.csv > fifo", data_tool() + "import -o out.dat fifo"));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read_file(dir.path() / "out.dat"), kDataFile);
}

// A phone.dat whose one record of 4 MB is named by a thousand entries:
// the record is held once, so memory grows with the file, not with its
// entries, and the record is refused by the row limit pevro-lookup reads
// records within. One past any memory's reach (a record of 100 MB, read
// whole as the layout is) is said as such, with the file and the stage.
TEST(EndlessInput, LongPhoneDatTextsAreHeldOnce) {
  TempDir dir;
  // Written here, not by write_phonedat: a thousand copies of the text
  // are what must never be made.
  const auto phonedat = [](std::size_t text_bytes) {
    const std::string record = "北京" + std::string(text_bytes, 'x') + "|北京|100000|010" + std::string(1, '\0');
    std::string bytes = "2302";
    const auto put32 = [&bytes](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(static_cast<std::uint32_t>(kPhoneDatHeadSize + record.size()));
    bytes += record;
    for (std::uint32_t i = 0; i < 1000; ++i) {
      put32(1300000 + i);
      put32(kPhoneDatHeadSize);
      bytes += '\1';
    }
    return bytes;
  };
  dir.write("long.dat", phonedat(4 << 20));
  const std::string cd = "cd " + quote(dir.path().string()) + " && ";
  struct Case {
    std::string command;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"import -o out.dat long.dat", 1, "long.dat: index entry 1: prefix 1300000: the record's text is "},
      {"merge -o out.dat long.dat default", 1, "long.dat: index entry 1000: prefix 1300999: the record's text is "},
      {"diff long.dat default", 2, "long.dat: index entry 1: prefix 1300000: the record's text is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // 64 MiB for the program and its libraries, 64 MiB more for the work.
    const testing::Run r = run(cd + (kMemoryLimit ? "ulimit -v 131072; " : "") + data_tool() + c.command + " >/dev/null");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("longer than 1 MiB, the limit of a row"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("alloc"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_FALSE(fs::exists(dir.path() / "out.dat"));
  }
  if (!kMemoryLimit) return;
  dir.write("huge.dat", phonedat(100 << 20));
  const Case huge[] = {
      {"import --format phonedat -o out.dat huge.dat", 1,
       "pevro-data: not enough memory for reading huge.dat (phone.dat); nothing written\n"},
      {"merge --format phonedat -o out.dat huge.dat", 1,
       "pevro-data: not enough memory for reading huge.dat (phone.dat); nothing written\n"},
      {"diff huge.dat default", 2, "pevro-data: huge.dat: not enough memory for reading it ahead to tell its format\n"},
  };
  for (const Case& c : huge) {
    SCOPED_TRACE(c.command);
    const testing::Run r = run(cd + "ulimit -v 131072; " + data_tool() + c.command + " >/dev/null");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(fs::exists(dir.path() / "out.dat"));
  }
}

// No output is an input: each command compares its outputs with its inputs
// and with each other, by any name, before it reads or writes anything.
// The one exception is merge's -o naming a data file among its sources,
// which it reads whole before it writes.
TEST(OutputKinds, AnOutputThatIsAnInputIsRefusedBeforeAnyWork) {
  struct Case {
    std::string command;  // after "pevro-data", in the folder
    std::string message;
  };
  const Case cases[] = {
      {"import -o in.csv in.csv", "-o in.csv and the input in.csv are one file"},
      {"import -o hard.csv in.csv", "-o hard.csv and the input in.csv are one file"},
      {"import -o in.csv link.csv", "-o in.csv and the input link.csv are one file"},
      {"import -o /dev/fd/3 in.csv 3>>in.csv", "-o /dev/fd/3 and the input in.csv are one file"},
      {"import -o in.csv - < in.csv", "-o in.csv and standard input are one file"},
      {"export -o in.dat in.dat", "-o in.dat and the data file in.dat are one file"},
      {"export -o in.dat - < in.dat", "-o in.dat and standard input are one file"},
      {"export in.dat >> in.dat", "standard output and the data file in.dat are one file"},
      {"merge -o in.csv in.csv in.dat", "-o in.csv and the source in.csv are one file"},
      {"merge -o out.dat --report in.csv in.dat - < in.csv", "--report in.csv and standard input are one file"},
      {"merge -o out.dat --report in.dat in.dat", "--report in.dat and the source in.dat are one file"},
      {"merge -o out.dat --report out.dat in.dat", "-o out.dat and --report out.dat are one file"},
      {"merge in.dat >> in.dat", "standard output and the source in.dat are one file"},
      {"merge -o /dev/fd/3 in.dat 3>>in.dat", "-o /dev/fd/3 and the source in.dat are one file"},
      {"diff in.dat in.csv >> in.dat", "standard output and the source in.dat are one file"},
      {"check in.dat >> in.dat", "standard output and the data file in.dat are one file"},
      {"stats in.dat >> in.dat", "standard output and the data file in.dat are one file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("in.csv", kTable);
    dir.write("in.dat", kDataFile);
    fs::create_hard_link(dir.path() / "in.csv", dir.path() / "hard.csv");
    fs::create_symlink("in.csv", dir.path() / "link.csv");
    const testing::Run r = run("cd " + quote(dir.path().string()) + " && " + data_tool() + c.command);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("pevro-data: " + c.message + ": ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(read_file(dir.path() / "in.csv"), kTable);
    EXPECT_EQ(read_file(dir.path() / "in.dat"), kDataFile);
    EXPECT_FALSE(fs::exists(dir.path() / "out.dat"));
  }
  // Merge reads every source whole before it writes: it may update a data
  // file among them by replacing it, but not write into the FIFO it read.
  TempDir dir;
  dir.write("in.dat", kDataFile);
  dir.write("edits.csv", "1380013,北京,北京,010,中国联通\n");
  const std::string cd = "cd " + quote(dir.path().string()) + " && ";
  const testing::Run updated = run(cd + data_tool() + "merge -o in.dat edits.csv in.dat");
  EXPECT_EQ(updated.status, 0) << updated.err;
  EXPECT_EQ(read_file(dir.path() / "in.dat"), "1380013 1380013 " + gbk("北京 北京 010 中国联通") + "\r\n");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  const testing::Run fifo = run(cd + with_cat_at_fifo("in.dat > fifo", data_tool() + "merge -o fifo fifo"));
  EXPECT_EQ(fifo.status, 2);
  EXPECT_TRUE(fifo.err.starts_with("pevro-data: -o fifo and the source fifo are one file: ")) << fifo.err;
}

// One row limit for every reader and writer of a data file: a record whose
// text is just within it is read by pevro-lookup and by every command; one
// byte more, and where pevro-lookup stops reading, check finds an error and
// export, import and diff stop too, rather than write or compare a record
// no query answers.
TEST(RowLimit, EveryCommandStopsWhereTheLookupStops) {
  TempDir dir;
  const std::string head = gbk(" 北京 北京 010 ");
  const std::string rest = "\r\n1390000 1390099 " + gbk("北京 北京 010 中国移动") + "\r\n";
  dir.write("at.dat", "1380000 1380099" + head + std::string(kMaxRowBytes - head.size(), 'x') + rest);
  dir.write("over.dat", "1380000 1380099" + head + std::string(kMaxRowBytes - head.size() + 1, 'x') + rest);
  const std::string stops = "over.dat:1: the record's text is longer than 1 MiB, the limit of a row: pevro-lookup "
                            "stops reading the file here";
  struct Case {
    std::string command;  // FILE stands for at.dat or over.dat
    int over_status;
    std::string over_message;
  };
  const Case cases[] = {
      {quote(PEVRO_LOOKUP_EXE) + " --data FILE 13800000000", 4,
       "pevro-lookup: the data file over.dat holds no record it can read: it fails at line 1"},
      {data_tool() + "check FILE", 1, "over.dat:1: error: the record's text is 1048577 bytes, longer than 1 MiB"},
      {data_tool() + "export -o out.csv FILE", 1, stops + "; nothing written"},
      {data_tool() + "import -o out.dat FILE", 1, stops + "; nothing written"},
      {data_tool() + "diff FILE FILE", 2, "pevro-data: " + stops},
      {data_tool() + "merge -o out.dat FILE", 1, stops + "; nothing written"},
  };
  const std::string cd = "cd " + quote(dir.path().string()) + " && ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto with = [&](const std::string& file) {
      std::string command = c.command;
      for (std::size_t at; (at = command.find("FILE")) != std::string::npos;) command.replace(at, 4, file);
      return run(cd + command);
    };
    const testing::Run at = with("at.dat");
    EXPECT_EQ(at.status, 0) << at.err.substr(0, 500);
    fs::remove(dir.path() / "out.csv");
    fs::remove(dir.path() / "out.dat");
    const testing::Run over = with("over.dat");
    EXPECT_EQ(over.status, c.over_status);
    EXPECT_NE((over.out + over.err).find(c.over_message), std::string::npos) << over.err.substr(0, 500);
    // The file was taken in its format rightly: no word on reading it as another.
    EXPECT_EQ(over.err.find("--format"), std::string::npos) << over.err.substr(0, 500);
    EXPECT_FALSE(fs::exists(dir.path() / "out.csv"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.dat"));
  }
}

// What each kind of -o becomes, for import (a data file) and export (CSV).
TEST(OutputKinds, EachIsWrittenAsItShouldBe) {
  struct Writer {
    const char* name;
    std::string command;  // writes its output to $OUT
    std::string output;   // what it writes
  };
  const Writer writers[] = {
      {"import", "import -o \"$OUT\" in.csv", kDataFile},
      {"export", "export -o \"$OUT\" in.dat", "low,high,province,city,area_code,card_type\n1380013,1380013,北京,北京,010,中国移动\n"},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    dir.write("in.csv", kTable);
    dir.write("in.dat", kDataFile);
    const std::string cd = "cd " + quote(dir.path().string()) + " && ";
    const auto write_to = [&](const std::string& out) {
      return run(cd + "OUT=" + quote(out) + "; " + data_tool() + w.command);
    };

    // A regular file is replaced whole, keeping its mode.
    const fs::path regular = dir.write("regular", "old");
    ASSERT_EQ(::chmod(regular.c_str(), 0600), 0);
    EXPECT_EQ(write_to("regular").status, 0);
    EXPECT_EQ(read_file(regular), w.output);
    struct stat st;
    ASSERT_EQ(::stat(regular.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Through a symbolic link, the file it names is replaced and the link stays.
    dir.write("target", "old");
    fs::create_symlink("target", dir.path() / "link");
    EXPECT_EQ(write_to("link").status, 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
    EXPECT_EQ(read_file(dir.path() / "target"), w.output);

    // A FIFO is written into, not replaced.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    const testing::Run fifo =
        run(cd + "OUT=fifo; " + with_cat_at_fifo("fifo > from_fifo", data_tool() + w.command));
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
    EXPECT_EQ(read_file(dir.path() / "from_fifo"), w.output);

    // A device is written into, not replaced.
    if (::geteuid() == 0) {
      ASSERT_EQ(::mknod((dir.path() / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
      EXPECT_EQ(write_to("null").status, 0);
      EXPECT_TRUE(fs::is_character_file(dir.path() / "null"));
    }

    // "-" is standard output.
    const testing::Run dash = write_to("-");
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, w.output);
    EXPECT_FALSE(fs::exists(dir.path() / "-"));

    // A folder is refused before any work: the input is not even opened.
    fs::create_directory(dir.path() / "folder");
    fs::remove(dir.path() / "in.csv");
    fs::remove(dir.path() / "in.dat");
    const testing::Run folder = write_to("folder");
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("cannot write folder: it is a folder"), std::string::npos) << folder.err;
    EXPECT_EQ(folder.err.find("in."), std::string::npos) << folder.err;
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
  }
}

// Standard output to a full disk or a closed descriptor fails with the
// reason, said once, whatever wrote to it, and with the status each
// command's table gives a failure of its own: never diff's "they differ"
// or check's "findings", for identical sets and a clean file too. A reader
// that went away is no failure.
TEST(StandardOutput, EveryCommandChecksItsWrites) {
  TempDir dir;
  dir.write("in.csv", kTable);
  std::string many;
  for (int k = 0; k < 20000; ++k) many += std::to_string(1300000 + k) + " " + std::to_string(1300000 + k) + " A B C D\r\n";
  dir.write("in.dat", many);
  const std::string cd = "cd " + quote(dir.path().string()) + " && ";
  const std::pair<const char*, int> commands[] = {
      {"--help", 1},           {"--version", 1},    {"build --help", 1},       {"import --help", 1},
      {"import -o - in.csv", 1}, {"export in.dat", 1}, {"export -o - in.dat", 1}, {"check in.dat", 2},
      {"check --json in.dat", 2}, {"stats in.dat", 1}, {"diff in.dat in.dat", 2}, {"diff --csv in.dat in.dat", 2},
  };
  for (const auto& [command, failed] : commands) {
    SCOPED_TRACE(command);
    const testing::Run full = run(cd + data_tool() + command + " > /dev/full");
    EXPECT_EQ(full.status, failed);
    EXPECT_EQ(full.err, "pevro-data: cannot write to standard output: Disk full.\n");

    const testing::Run closed = run(cd + data_tool() + command + " >&-");
    EXPECT_EQ(closed.status, failed);
    EXPECT_EQ(closed.err, "pevro-data: cannot write to standard output: Bad file descriptor.\n");

    const testing::Run head = run(cd + data_tool() + command + " | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(head.status, 0) << head.err;
    EXPECT_EQ(head.err.find("cannot write"), std::string::npos) << head.err;
  }
}

// Failures of a run itself, injected: each keeps the status its table
// gives, and says what was and was not written.
TEST(StandardOutput, InjectedFailuresKeepTheirStatus) {
  TempDir dir;
  dir.write("in.dat", kDataFile);
  dir.write("edits.csv", "1380013,北京,北京,010,中国联通\n");
  dir.write("out.dat", "old\r\n");
  const std::string cd = "cd " + quote(dir.path().string()) + " && ";

  // A report that cannot be written: no data file either (status 1 is
  // "nothing written").
  const testing::Run report = run(cd + data_tool() + "merge -o out.dat --report /dev/full edits.csv in.dat");
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "pevro-data: cannot write /dev/full: Disk full; nothing written\n");
  EXPECT_EQ(read_file(dir.path() / "out.dat"), "old\r\n");

  // diff out of memory: 2, not "they differ".
  if (kMemoryLimit) {
    const testing::Run memory = run(cd + "ulimit -v 65536; " + data_tool() + "diff default in.dat > /dev/null");
    EXPECT_EQ(memory.status, 2);
    EXPECT_TRUE(memory.err.starts_with("pevro-data: not enough memory for ")) << memory.err;
    EXPECT_EQ(std::count(memory.err.begin(), memory.err.end(), '\n'), 1) << memory.err;
  }
}

// A killed import leaves the old file as it was and nothing beside it: its
// new file has no name until it is whole.
TEST(OutputKinds, AKilledImportLeavesNothingBehind) {
  TempDir dir;
  const fs::path target = dir.write("out.dat", "old");
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    ::execl(PEVRO_DATA_EXE, PEVRO_DATA_EXE, "import", "-o", target.c_str(), "-", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  // Rows enough to be well into the import, with its new file open.
  std::string rows;
  for (int k = 0; k < 100000; ++k) rows += std::to_string(1300000 + k) + ",北京,北京,010,中国移动\n";
  pevro::testing::feed(input[1], rows);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(input[1]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.dat"});
}

}  // namespace
}  // namespace pevro::tools
