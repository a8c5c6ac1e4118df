// Where a program's output goes when the user names it (`-o PATH`), decided
// before any work is done:
//
//   "-"                      standard output, written directly;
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
// system allows, and only linked into the folder at commit, so a killed run
// leaves nothing behind; elsewhere it is a named "NAME.tmp.XXXXXX" that the
// destructor removes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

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

// True when both paths name one existing file (through links or other
// spellings too): an output that names a program's input would replace
// what is still to be read, so each program refuses it before any work.
bool same_file(const std::string& a, const std::string& b);

class OutputFile {
 public:
  enum class Kind {
    kStandardOutput,
    kDirect,   // a device, FIFO or socket: written in place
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
  // Writes what is buffered. For a replacement: flushed to disk, put in
  // place of the target, the folder flushed. Throws OutputFailure.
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
  bool committed_ = false;
};

}  // namespace pevro
