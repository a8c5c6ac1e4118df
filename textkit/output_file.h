// Where a program's output goes when the user names it (`-o PATH`), decided
// before any work is done:
//
//   "-"                      standard output, written directly;
//   one of the program's own descriptors (/dev/stdout, /dev/stderr,
//                            /dev/fd/N, /proc/self/fd/N): written into
//                            directly, whatever it is. The shell opened it:
//                            a file it truncated (`> f`) or opened for
//                            appending (`>> log`) is written at the
//                            descriptor's own place, never replaced or
//                            truncated behind the shell's back;
//   a device, FIFO or socket written into directly: replacing /dev/null or
//                            a named pipe with a regular file is never wanted;
//   a folder                 refused at once, not after minutes of work;
//   a symbolic link          followed: the file it names is replaced and the
//                            link stays a link;
//   a regular file, or none  replaced whole: the bytes go to a temporary file
//                            in the same folder, which takes the old file's
//                            mode and is renamed over it only once complete,
//                            so readers see the old file or the new one and
//                            a failed or killed run leaves the old one.
//
// The temporary file is created without a name (O_TMPFILE) where the file
// system allows, and only linked into the folder as "NAME.tmp.XXXXXX" for
// the rename at commit; elsewhere it is a named one from the start. A run
// killed while such a name stands leaves it behind: the run holds a lock on
// its temporary file, and the next run that replaces NAME removes every
// file of that pattern older than itself whose lock nobody holds.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pevro {

// A failure of the output, with a message that names the path and the
// reason ("cannot write out.dat: Disk full.").
class OutputFailure : public std::runtime_error {
 public:
  OutputFailure(const std::string& message, int err) : std::runtime_error(message), errno_(err) {}
  // The errno behind it, 0 when the failure is not the system's.
  int error_number() const noexcept { return errno_; }

 private:
  int errno_;
};

// A file a run reads or writes, as its command line names it.
struct RunFile {
  // The path; "-" is standard input among a run's inputs and standard
  // output among its outputs.
  std::string path;
  // How a message names it: "-o out.txt", "the data file pevro.dat".
  std::string named;
};

// Checked before any work: the first output that is one of the run's
// inputs (it would replace, or grow, what is still to be read), or two
// outputs that are one file (the later would replace the earlier), as a
// message that names both; nothing when every file stands apart. Files are
// compared by device and inode, so a hard link, a symbolic link or
// /proc/self/fd/N is the file it reaches; an output yet to be created by
// its folder and name. Only regular files take part, and a FIFO between an
// input and an output: a terminal, /dev/null or a pipe takes two outputs
// one after the other and loses neither.
std::optional<std::string> find_file_clash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

// Whether the output `path` is written where it stands rather than
// replaced whole once complete: standard output ("-"), one of the
// program's own descriptors (/dev/stdout, /dev/fd/N), or an existing file
// that is no regular one (a FIFO, a device). An input read whole before any
// output is written may be replaced by an output, never written into by
// one: that would append to it, write over it in place, or feed a FIFO
// its own bytes back with nobody left to read them.
bool written_in_place(const std::string& path);

class OutputFile {
 public:
  enum class Kind {
    kStandardOutput,
    kDirect,   // a device, FIFO, socket or descriptor: written in place
    kReplace,  // a regular file, new or existing: replaced whole at commit
  };

  // Decides what `path` is and opens it (for a replacement, the temporary
  // file). Throws OutputFailure, e.g. for a folder or a missing folder.
  explicit OutputFile(std::string path);
  ~OutputFile();  // an uncommitted replacement is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffers the bytes, writing them out in large blocks. Throws
  // OutputFailure; a reader of a pipe that went away is EPIPE.
  void write(std::string_view bytes);
  // Writes what is buffered and, for a replacement, flushes it to disk:
  // everything that can fail before the old file is touched, so that a
  // run with several outputs finds a failure before it replaces any.
  // Throws OutputFailure.
  void sync();
  // sync(), then for a replacement: put in place of the target, the folder
  // flushed. Throws OutputFailure, leaving the old file as it was.
  void commit();

  Kind kind() const { return kind_; }
  // The path as given, for messages.
  const std::string& path() const { return path_; }
  // The file that is written or replaced: the path with its symbolic links
  // followed.
  const std::string& target() const { return target_; }
  // The descriptor the bytes go to (the unnamed or named temporary file for
  // a replacement), for callers that write large blocks themselves after
  // calling flush().
  int fd() const { return fd_; }
  void flush();

 private:
  void open_replacement();
  void put_in_place();
  [[noreturn]] void fail(std::string_view what, const std::string& path, int err) const;

  std::string path_;
  std::string target_;
  Kind kind_ = Kind::kReplace;
  int fd_ = -1;
  bool unnamed_ = false;    // O_TMPFILE: nothing in the folder until commit
  std::string temp_path_;   // the named temporary file, when not unnamed
  std::string buffer_;
  bool synced_ = false;
  bool committed_ = false;
};

}  // namespace pevro
