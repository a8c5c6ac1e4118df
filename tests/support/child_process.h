// Runs the programs under test as a user would: in a folder, with bytes on
// standard input, and as an ordinary user when asked (the tests run as root).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pevro::testing {

struct ChildOptions {
  std::filesystem::path dir;  // working folder; empty: the test's own
  std::string_view input;     // standard input, then end of file
  bool as_nobody = false;     // give up root for good before running
};

struct ChildRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed by a signal
};

// `program` with `args`, no shell in between.
ChildRun run_program(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options = {});
// A bash command line, for tests that need pipes and redirections.
ChildRun run_shell(const std::string& command, const ChildOptions& options = {});
// `body` in a forked copy of the test; what it prints to stdout comes back.
// It ends with status 0 when `body` returns.
ChildRun run_in_child(const std::function<void()>& body, const ChildOptions& options = {});

// `text` in single quotes for bash.
std::string shell_quote(std::string_view text);

// A running program whose standard input and output the test drives itself,
// for runs that must do something between writes. Standard error is
// collected in the background so that the program never blocks on it.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int stdin_fd() const { return in_; }
  int stdout_fd() const { return out_; }
  void close_stdin();
  // Closes our ends, waits for the program and returns its exit status, or
  // -1 when a signal ended it. Standard error is then in err().
  int wait();
  const std::string& err() const { return err_text_; }

 private:
  friend ChildRun run_in_child(const std::function<void()>&, const ChildOptions&);
  ChildProcess(const std::function<void()>& body, const ChildOptions& options);
  void start(const std::function<void()>& in_child, const ChildOptions& options);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::thread err_reader_;
  std::string err_text_;
  int status_ = -1;
};

// Writes all of `bytes` to `fd`; stops quietly when the reader went away
// (SIGPIPE is blocked in the calling thread, so an early exit of the program
// shows up as a failed expectation rather than the death of the test).
void feed(int fd, std::string_view bytes);
// Reads `fd` to its end.
std::string drain(int fd);

}  // namespace pevro::testing
