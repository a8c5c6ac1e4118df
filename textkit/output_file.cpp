#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>  // realpath
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <random>
#include <vector>

#include "standard_output.h"
#include "system_error_text.h"

namespace pevro {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;
// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;
// A temporary file's name: the target's, this, and six letters or digits.
constexpr std::string_view kTempInfix = ".tmp.";
constexpr std::size_t kTempSuffixSize = 6;

// When this run started: a leftover temporary file older than that is no
// file this run is writing.
const std::time_t kRunStart = std::time(nullptr);

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next step of a symbolic link `path`, or nothing when it is none.
std::optional<std::string> link_step(const std::string& path, int& err) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
  if (n < 0) {
    err = errno;
    return std::nullopt;
  }
  std::string next(buf.data(), static_cast<std::size_t>(n));
  if (next.empty() || next.front() != '/') next = folder_of(path) + "/" + next;
  return next;
}

// `path` with every symbolic link in its last component followed, so that
// the file a link names is replaced and the link itself stays. A link to
// nowhere yields the path it points at, which is then created. Folders on
// the way are left to the system.
std::string follow_links(std::string path, int& err) {
  err = 0;
  for (int i = 0; i < kMaxLinks; ++i) {
    std::optional<std::string> next = link_step(path, err);
    if (!next) return path;
    path = std::move(*next);
  }
  err = ELOOP;
  return path;
}

// The descriptor of this process that `path` names through /proc (as
// /dev/stdout, /dev/fd/1 and /proc/self/fd/1 do), or nothing. Its link is
// not followed to a path: a pipe's has none, and a file's path is not
// where the shell's descriptor writes (`>> log` appends).
std::optional<int> own_descriptor(std::string path) {
  const std::string own = "/proc/" + std::to_string(::getpid());
  for (int i = 0; i < kMaxLinks; ++i) {
    const std::string name = name_of(path);
    char real[PATH_MAX];
    if (all_digits(name) && name.size() < 10 && ::realpath(folder_of(path).c_str(), real) != nullptr) {
      const std::string folder = real;
      if (folder == own + "/fd" || (folder.starts_with(own + "/task/") && folder.ends_with("/fd")))
        return std::stoi(name);
    }
    int err = 0;
    std::optional<std::string> next = link_step(path, err);
    if (!next) return std::nullopt;
    path = std::move(*next);
  }
  return std::nullopt;
}

std::string random_suffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string s(kTempSuffixSize, 'X');
  for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

bool is_temp_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTempSuffixSize || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// Removes the temporary files a killed run left beside `target`: of its
// pattern, older than this run, and locked by no running writer.
void remove_leftovers(const std::string& target) {
  DIR* const dir = ::opendir(folder_of(target).c_str());
  if (!dir) return;
  const std::string prefix = name_of(target) + std::string(kTempInfix);
  const int folder = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_name(entry->d_name, prefix)) continue;
    const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_mtime < kRunStart &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      ::unlinkat(folder, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// What a file is, for telling two names of one file apart from two files.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string new_name;  // a file yet to be created: its name in the folder `dev`, `ino`
  bool fifo = false;

  bool same(const FileIdentity& o) const { return dev == o.dev && ino == o.ino && new_name == o.new_name; }
};

// Nothing for what never clashes: a device, a socket, a folder, a path
// that cannot be looked at.
std::optional<FileIdentity> identity_of(const RunFile& file, bool output) {
  struct stat st;
  const bool standard = file.path == "-";
  const int looked = standard ? ::fstat(output ? STDOUT_FILENO : STDIN_FILENO, &st) : ::stat(file.path.c_str(), &st);
  if (looked == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, {}, S_ISFIFO(st.st_mode)};
  }
  if (standard || errno != ENOENT || !output) return std::nullopt;
  // Created at the path a link to nowhere names.
  int err = 0;
  const std::string target = follow_links(file.path, err);
  if (::stat(folder_of(target).c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, name_of(target), false};
}

}  // namespace

std::optional<std::string> find_file_clash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
  std::vector<std::optional<FileIdentity>> read;
  for (const RunFile& input : inputs) read.push_back(identity_of(input, false));
  std::vector<std::optional<FileIdentity>> written;
  for (const RunFile& output : outputs) written.push_back(identity_of(output, true));
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    if (!written[o]) continue;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (read[i] && read[i]->same(*written[o])) {
        return outputs[o].named + " and " + inputs[i].named +
               " are one file: writing the output would change what is still to be read; write it elsewhere";
      }
    }
    for (std::size_t earlier = 0; earlier < o; ++earlier) {
      if (written[earlier] && !written[o]->fifo && written[earlier]->same(*written[o])) {
        return outputs[earlier].named + " and " + outputs[o].named +
               " are one file: one output would replace the other; write them to two files";
      }
    }
  }
  return std::nullopt;
}

bool written_in_place(const std::string& path) {
  if (path == "-" || own_descriptor(path)) return true;
  int err = 0;
  struct stat st;
  return ::stat(follow_links(path, err).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    kind_ = Kind::kStandardOutput;
    target_ = path_;
    fd_ = STDOUT_FILENO;
    return;
  }
  if (const std::optional<int> descriptor = own_descriptor(path_)) {
    // Written where the shell's descriptor stands, as `-` would be.
    kind_ = Kind::kDirect;
    target_ = path_;
    if (started_closed(*descriptor)) fail("cannot write", path_, EBADF);
    const int flags = ::fcntl(*descriptor, F_GETFL);
    if (flags < 0) fail("cannot write", path_, errno);
    if ((flags & O_ACCMODE) == O_RDONLY) throw OutputFailure("cannot write " + path_ + ": it is open for reading only", EBADF);
    fd_ = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) fail("cannot write", path_, errno);
    return;
  }
  int err = 0;
  target_ = follow_links(path_, err);
  if (err != 0) fail("cannot follow the link", path_, err);

  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw OutputFailure("cannot write " + path_ + ": it is a folder", EISDIR);
    if (!S_ISREG(st.st_mode)) {
      // A terminal, /dev/null, a named pipe: written into, as a shell's
      // redirection would. Opening a pipe waits for its reader.
      kind_ = Kind::kDirect;
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) fail("cannot open", path_, errno);
      return;
    }
  } else if (errno != ENOENT) {
    fail("cannot write", path_, errno);
  }
  kind_ = Kind::kReplace;
  open_replacement();
}

void OutputFile::open_replacement() {
  const std::string folder = folder_of(target_);
  struct stat old;
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  // A new file gets what any file the user creates gets; a replaced one
  // keeps its mode (and, when root rewrites someone's file, its owner).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~mask);

  remove_leftovers(target_);
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // No unnamed files here (an old kernel or a file system without them).
    std::string pattern = target_ + std::string(kTempInfix) + std::string(kTempSuffixSize, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) fail("cannot create a temporary file beside", target_, errno);
    temp_path_ = name.data();
  } else {
    fail("cannot create a temporary file beside", target_, errno);
  }
  // Held while this run writes it: the mark that it is no leftover. A file
  // system without locks leaves every such file to its writer.
  ::flock(fd_, LOCK_SH | LOCK_NB);
  ::fchmod(fd_, mode);
  if (exists && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      // The file is still written; it merely belongs to root now.
    }
  }
}

OutputFile::~OutputFile() {
  if (kind_ == Kind::kStandardOutput) return;
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void OutputFile::fail(std::string_view what, const std::string& path, int err) const {
  throw OutputFailure(std::string(what) + " " + path + ": " + system_error_text(err), err);
}

void OutputFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushSize) flush();
}

void OutputFile::flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      buffer_.clear();
      if (kind_ == Kind::kStandardOutput) fail("cannot write", "to standard output", err);
      fail("cannot write", path_, err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::sync() {
  flush();
  if (kind_ != Kind::kReplace || synced_) return;
  if (::fsync(fd_) != 0) fail("cannot flush", path_, errno);
  synced_ = true;
}

void OutputFile::commit() {
  sync();
  if (kind_ != Kind::kReplace) {
    committed_ = true;
    return;
  }
  put_in_place();
  committed_ = true;
  // The rename is only durable once the folder is.
  const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void OutputFile::put_in_place() {
  if (unnamed_) {
    // An unnamed file cannot be renamed, only linked, and a link never
    // replaces: link it under a fresh name beside the target, then rename.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0;; ++attempt) {
      std::string name = target_ + std::string(kTempInfix) + random_suffix();
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_path_ = std::move(name);
        break;
      }
      if (errno != EEXIST || attempt == 100) fail("cannot create a temporary file beside", target_, errno);
    }
  }
  // Closed before the rename, so that a failing close (a file system that
  // reports a write error only then) leaves the old file in place. A
  // second descriptor keeps the lock while the name stands.
  const int guard = ::open(temp_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (guard >= 0) ::flock(guard, LOCK_SH | LOCK_NB);
  const int fd = fd_;
  fd_ = -1;
  const int close_error = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  const int rename_error = close_error == 0 && ::rename(temp_path_.c_str(), target_.c_str()) != 0 ? errno : 0;
  if (guard >= 0) ::close(guard);
  // The destructor removes the temporary file's name.
  if (close_error != 0) fail("cannot close", path_, close_error);
  if (rename_error != 0) fail("cannot rename into", target_, rename_error);
  temp_path_.clear();
}

}  // namespace pevro
