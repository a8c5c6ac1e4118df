#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "io_failure.h"

namespace pevro {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;
// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string reason(int err) { return error_display_text(IoFailure::from_errno(err).what()); }

// `path` with every symbolic link in its last component followed, so that
// the file a link names is replaced and the link itself stays. A link to
// nowhere yields the path it points at, which is then created. Folders on
// the way are left to the system.
std::string follow_links(std::string path, int& err) {
  err = 0;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) {
      err = errno;
      return path;
    }
    std::string next(buf.data(), static_cast<std::size_t>(n));
    if (next.empty() || next.front() != '/') next = folder_of(path) + "/" + next;
    path = std::move(next);
  }
  err = ELOOP;
  return path;
}

std::string random_suffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string s(6, 'X');
  for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    kind_ = Kind::kStandardOutput;
    target_ = path_;
    fd_ = STDOUT_FILENO;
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

  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // No unnamed files here (an old kernel or a file system without them).
    std::string pattern = target_ + ".tmp.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) fail("cannot create a temporary file beside", target_, errno);
    temp_path_ = name.data();
  } else {
    fail("cannot create a temporary file beside", target_, errno);
  }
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
  throw OutputFailure(std::string(what) + " " + path + ": " + reason(err), err);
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
      fail("cannot write", path_, err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::commit() {
  flush();
  if (kind_ != Kind::kReplace) {
    committed_ = true;
    return;
  }
  if (::fsync(fd_) != 0) fail("cannot flush", path_, errno);
  put_in_place();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot close", path_, errno);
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
      std::string name = target_ + ".tmp." + random_suffix();
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_path_ = std::move(name);
        break;
      }
      if (errno != EEXIST || attempt == 100) fail("cannot create a temporary file beside", target_, errno);
    }
  }
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) fail("cannot rename into", target_, errno);
  temp_path_.clear();
}

}  // namespace pevro
