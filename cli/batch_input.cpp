#include "batch_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system_error_text.h"

namespace pevro::cli {
namespace {

std::string_view encoding_text(InputEncoding encoding) {
  return encoding == InputEncoding::kGbk ? "GB18030" : "UTF-8";
}

}  // namespace

BatchInput::BatchInput(const std::optional<std::string>& path, std::optional<InputEncoding> encoding)
    : name_(path && *path != "-" ? *path : "stdin"), asked_(encoding) {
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
  rows_ = fd_source_.get();
  if (!encoding) return;  // the plain mode: bytes as typed

  peeking_ = std::make_unique<PeekingSource>(*fd_source_);
  rows_ = peeking_.get();
  const std::string_view opening = peeking_->peek_arrived(kSniffBytes, kSniffTellingBytes);
  sniff_ = sniff_input(opening, peeking_->peeked_all());
  if (sniff_.form == InputSniff::Form::kZip) {
    throw InputRefused(name_ + " is a ZIP file, such as an .xlsx workbook, not text: make CSV of it first, e.g. "
                               "xlsx2csv FILE.xlsx > FILE.csv (Debian package xlsx2csv)");
  }
  if (*encoding != InputEncoding::kAuto) {
    // Asked for: read so, only a UTF-8 byte order mark is not text.
    row_encoding_ = encoding;
    if (*encoding == InputEncoding::kUtf8 && opening.starts_with("\xEF\xBB\xBF")) peeking_->drop(3);
    return;
  }
  peeking_->drop(sniff_.bom_size);
  const bool utf16 = sniff_.form == InputSniff::Form::kUtf16Le || sniff_.form == InputSniff::Form::kUtf16Be;
  if (utf16) {
    utf16_ = std::make_unique<Utf16Source>(*peeking_, sniff_.form == InputSniff::Form::kUtf16Be);
    rows_ = utf16_.get();
    row_encoding_ = InputEncoding::kUtf8;
  } else {
    row_encoding_ = sniff_.encoding.value_or(InputEncoding::kAuto);
  }
}

BatchInput::~BatchInput() {
  if (own_fd_) ::close(fd_);
}

std::string BatchInput::notes_before() const {
  if (!sniff_.mixed() || row_encoding_ != InputEncoding::kGbk) return {};
  return "pevro-lookup: " + name_ + ": line " + std::to_string(sniff_.first_utf8_line) +
         " is UTF-8 text and line " + std::to_string(sniff_.first_other_line) +
         " is not: every row is read as GB18030, so UTF-8 rows show other characters (--encoding utf-8 reads "
         "them as UTF-8 and refuses the others)\n";
}

std::string BatchInput::notes_after() const {
  if (!utf16_ || !utf16_->odd_byte_at_end()) return {};
  return "pevro-lookup: " + name_ + ": the UTF-16 text ends inside a character; its last byte is left out\n";
}

std::string BatchInput::encoding_name(std::optional<InputEncoding> rows_read_in) const {
  if (!asked_) return "bytes as typed";
  if (utf16_) return sniff_.form == InputSniff::Form::kUtf16Be ? "UTF-16BE" : "UTF-16LE";
  std::string name = rows_read_in ? std::string(encoding_text(*rows_read_in)) : "ASCII";
  if (*asked_ != InputEncoding::kAuto) name += " (--encoding)";
  return name;
}

}  // namespace pevro::cli
