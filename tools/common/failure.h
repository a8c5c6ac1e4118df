// How the toolkit says that something could not be done: a function that can
// fail returns a Result, which holds either its value or a Failure. Nothing
// below cmd/ prints or throws a failure; the command that asked decides what
// the user reads. lookup/ throws IoFailure instead: the toolkit catches it
// where it calls into the core and carries it on as a Failure.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace pevro {
class IoFailure;
class OutputFailure;
}

namespace pevro::tools {

// Members a failure leaves out keep their defaults, so `Failure{.message =
// ..., .line = n}` says only what is known.
struct Failure {
  std::string message{};      // UTF-8, without the place
  std::string file{};         // the file it is about, or ""
  std::uint64_t line = 0;     // 1-based, or 0
  std::uint64_t column = 0;   // 1-based character in the line, or 0
  int code = 0;               // the I/O code (lookup/io_failure.h) behind it, or 0
};

// The failure with its place in front, as compilers write it:
// "FILE:LINE:COLUMN: MESSAGE", "FILE: MESSAGE", or "line LINE: MESSAGE" when
// no file is named.
std::string describe(const Failure& failure);

// "WHAT: REASON" for an operating-system error, the reason in words as both
// programs give it ("cannot open x.csv: File not found.", "cannot write
// out.dat: Read-only file system.").
Failure system_failure(std::string what, int err);

// The core's failure: its own message ("Invalid numeric input."), or the
// operating system's reason in words ("Input/output error."); its code kept.
Failure from_io_failure(const IoFailure& failure);

// A read of an input that failed part-way: "cannot read: Input/output error.".
Failure read_failure(const IoFailure& failure);

// An output that could not be opened or written ("cannot write out.dat:
// Disk full."), with the I/O code of its errno.
Failure from_output_failure(const OutputFailure& failure);

// A value, or the failure that stands in its place: a Failure, or where a
// reader's place is not a line (an entry and byte of a binary file) a failure
// type of its own. T must not be the failure type.
template <class T, class F = Failure>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  Result(F failure) : held_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(held_); }
  const T& value() const { return std::get<0>(held_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const F& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, F> held_;
};

// For what has no value to give back: done, or the failure.
template <class F>
class [[nodiscard]] Result<void, F> {
 public:
  Result() = default;
  Result(F failure) : failure_(std::move(failure)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const F& failure() const { return failure_; }

 private:
  F failure_{};
  bool ok_ = true;
};

}  // namespace pevro::tools
