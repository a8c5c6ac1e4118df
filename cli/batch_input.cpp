#include "batch_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system_error_text.h"

namespace pevro::cli {
namespace {

std::string said(const std::vector<std::string>& notes) {
  std::string lines;
  for (const std::string& note : notes) lines += "pevro-lookup: " + note + "\n";
  return lines;
}

}  // namespace

BatchInput::BatchInput(const std::optional<std::string>& path, std::optional<InputEncoding> encoding, bool table,
                       std::optional<char> separator)
    : name_(path && *path != "-" ? *path : "stdin"), decoded_(encoding.has_value()) {
  if (path && *path != "-") {
    fd_ = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw InputRefused("cannot read " + *path + ": " + system_error_text(errno));
    own_fd_ = true;
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      own_fd_ = false;
      throw InputRefused("cannot read " + *path + ": it is a folder");
    }
  }
  // The descriptor stays ours to close: standard input is never closed.
  fd_source_ = std::make_unique<PausingSource>(fd_);
  text_ = std::make_unique<TextInput>(*fd_source_, name_,
                                      TextChoices{.encoding = encoding.value_or(InputEncoding::kAuto),
                                                  .separator = separator,
                                                  .table = table,
                                                  .decode = decoded_});
}

BatchInput::~BatchInput() {
  if (own_fd_) ::close(fd_);
}

std::optional<InputEncoding> BatchInput::row_encoding() const {
  if (!decoded_) return std::nullopt;
  return text_->verdict().encoding.value_or(InputEncoding::kAuto);
}

std::string BatchInput::notes_before() const { return said(text_->notes_before()); }

std::string BatchInput::notes_after() const { return said(text_->notes_after()); }

std::string BatchInput::encoding_name(std::optional<InputEncoding> rows_read_in) const {
  return decoded_ ? text_->encoding_name(rows_read_in) : "bytes as typed";
}

}  // namespace pevro::cli
