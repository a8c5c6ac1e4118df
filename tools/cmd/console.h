// Everything pevro-data prints goes through here: the report on standard
// output, messages on standard error. Only the command files print; the
// folders below them return text and failures.
#pragma once

#include <string>
#include <string_view>

#include "common/failure.h"

namespace pevro::tools {

// To standard output, as it is.
void print(std::string_view text);
// To standard error, as it is.
void print_error(std::string_view text);
// "pevro-data: MESSAGE" and a line end, to standard error.
void print_message(std::string_view message);

// Standard output written out, or why it could not be. The failure is not
// said here: finish_output says it, once.
Result<void> flush_output();

// Flushes and closes standard output on the way out of the program, as GNU
// tools do (textkit/standard_output.h): a write that failed, now or earlier
// in the run, is one message with its reason and `failed_status`, except
// for a reader that went away. Returns the status to exit with.
int finish_output(int status, int failed_status);

// "not enough memory for WHAT" and `after`, said when a stage of a command
// runs out of memory (std::bad_alloc, never shown as such); returns
// `status`.
int out_of_memory(const std::string& what, int status, std::string_view after = "");

// The exit status for an output that could not be written, after saying
// why: failed, except for a reader that went away (a closed pipe, as with
// `| head -1`), which has what it wanted and is no failure. `after` follows
// the message ("; nothing written"). In commands.cpp.
int output_failed(const Failure& failure, std::string_view after = "");

// An output that is an input, or two outputs that are one file
// (find_file_clash): the message, and the usage status, before any work.
// In commands.cpp.
int files_clash(const std::string& message);

// printf's formatting into a string, for reports whose numbers are laid out
// with a fixed number of decimals.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

}  // namespace pevro::tools
