#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace pevro::testing {
namespace {

constexpr uid_t kNobody = 65534;

// Exit statuses of a child that could not get as far as the program.
constexpr int kCannotDropRoot = 120;
constexpr int kCannotEnterFolder = 121;
constexpr int kCannotExec = 122;

void become_nobody() {
  if (::geteuid() != 0) return;  // already an ordinary user
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotDropRoot);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

[[noreturn]] void exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(kCannotExec);
}

ChildRun finish(ChildProcess& child, std::string_view input) {
  std::thread writer([&] {
    feed(child.stdin_fd(), input);
    child.close_stdin();
  });
  ChildRun run;
  run.out = drain(child.stdout_fd());
  writer.join();
  run.status = child.wait();
  run.err = child.err();
  return run;
}

}  // namespace

void feed(int fd, std::string_view bytes) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string drain(int fd) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
  start([&] { exec(program, args); }, options);
}

ChildProcess::ChildProcess(const std::function<void()>& body, const ChildOptions& options) {
  start(
      [&] {
        body();
        std::fflush(stdout);
        ::_exit(0);
      },
      options);
}

void ChildProcess::start(const std::function<void()>& in_child, const ChildOptions& options) {
  int in_fds[2], out_fds[2], err_fds[2];
  // Close-on-exec, so that other children started meanwhile do not hold
  // these pipes open; dup2 clears the flag on the child's own copies.
  if (::pipe2(in_fds, O_CLOEXEC) != 0 || ::pipe2(out_fds, O_CLOEXEC) != 0 || ::pipe2(err_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Everything the child needs is prepared before the fork: after it, only
  // calls that are safe in a copy of a threaded program.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(in_fds[0], STDIN_FILENO);
    ::dup2(out_fds[1], STDOUT_FILENO);
    ::dup2(err_fds[1], STDERR_FILENO);
    for (int fd : {in_fds[0], in_fds[1], out_fds[0], out_fds[1], err_fds[0], err_fds[1]}) ::close(fd);
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) ::_exit(kCannotEnterFolder);
    if (options.as_nobody) become_nobody();
    in_child();
    ::_exit(kCannotExec);
  }
  ::close(in_fds[0]);
  ::close(out_fds[1]);
  ::close(err_fds[1]);
  in_ = in_fds[1];
  out_ = out_fds[0];
  err_ = err_fds[0];
  err_reader_ = std::thread([this] { err_text_ = drain(err_); });
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
}

void ChildProcess::close_stdin() { close_fd(in_); }

int ChildProcess::wait() {
  if (pid_ <= 0) return status_;
  close_fd(in_);
  close_fd(out_);
  if (err_reader_.joinable()) err_reader_.join();
  close_fd(err_);
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return status_;
}

ChildRun run_program(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
  ChildProcess child(program, args, options);
  return finish(child, options.input);
}

ChildRun run_shell(const std::string& command, const ChildOptions& options) {
  return run_program("/bin/bash", {"-c", command}, options);
}

ChildRun run_in_child(const std::function<void()>& body, const ChildOptions& options) {
  ChildProcess child(body, options);
  return finish(child, options.input);
}

}  // namespace pevro::testing
