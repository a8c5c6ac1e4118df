/*
 * Walks a closed workbook from its end: the closing zip record gives the directory, a directory
 * entry gives a part, and unpack reads that part from its local header on and pushes the bytes
 * through a fresh XmlEnds. cut_workbook_part then holds the unpacked size against the directory's,
 * the XML state against a proper end, and a sheet's size against its rows, and returns the first
 * mismatch as a message. Part data is streamed through fixed buffers, so a large sheet is not held
 * in memory whole.
 */
#include "workbook_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pevro::cli {
namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Little-endian, as zip stores its numbers, whatever the host's order: the bytes 50 4B 03 04 read
// as 0x04034b50. The result has room for at most 4 bytes.
std::uint32_t le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // A failed fstat gives 0, which the caller takes for a file too short to be a zip.
  std::uint64_t size() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }
  // All of `n` bytes at `offset`, or false.
  bool read(std::uint64_t offset, void* buffer, std::size_t n) const {
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
      // pread may return fewer bytes than asked, so the loop goes on from where it stopped; 0, the
      // end of the file, fails like an error, since callers need all n bytes.
      const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (got <= 0) return false;
      p += got;
      n -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

// Whether a part's text ends as the XML it began: every tag closed within
// itself and every element by its end tag. Fed in pieces.
class XmlEnds {
 public:
  void feed(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (broken_) return;
      if (!in_tag_) {
        // Text between tags is passed over whole: most of a sheet is.
        i = text.find('<', i);
        if (i == std::string_view::npos) return;
        in_tag_ = true;
        tag_.clear();
        continue;
      }
      const char c = text[i];
      // Inside quotes '<', '>' and '/' are data, and last_ is left alone: a tag ending in b="/"
      // keeps the quote as its last character, so it is not taken for self-closing.
      if (quote_ != 0) {
        if (c == quote_) quote_ = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote_ = c;
      } else if (c == '<') {
        broken_ = true;
      } else if (c == '>') {
        in_tag_ = false;
        close_tag();
        continue;
      }
      // The cap bounds memory on a long tag; the name stands at the front, and last_ is tracked
      // apart to see a closing slash past the cap.
      if (tag_.size() < 256) tag_ += c;
      last_ = c;
    }
  }
  // seen_element_ keeps an empty part, or one cut right after its XML declaration, from passing as
  // whole.
  bool whole() const { return !broken_ && !in_tag_ && open_.empty() && seen_element_; }

 private:
  void close_tag() {
    if (tag_.empty() || tag_.front() == '?' || tag_.front() == '!') return;
    const std::string_view name(tag_.data() + (tag_.front() == '/'), tag_.size() - (tag_.front() == '/'));
    const std::string_view bare = name.substr(0, name.find_first_of(" \t\r\n/"));
    if (tag_.front() == '/') {
      // An end tag must name the innermost open element; the check that follows keeps pop_back off
      // an empty stack.
      if (open_.empty() || open_.back() != bare) broken_ = true;
      if (!broken_) open_.pop_back();
    } else if (last_ != '/') {
      open_.emplace_back(bare);
    }
    seen_element_ = true;
  }

  bool in_tag_ = false;
  char quote_ = 0;
  char last_ = 0;  // the tag's last character, however long the tag
  bool broken_ = false;
  bool seen_element_ = false;
  std::string tag_;
  std::vector<std::string> open_;
};

struct Part {
  std::string name;
  std::uint16_t method = 0;
  std::uint64_t packed = 0;
  std::uint64_t size = 0;
  std::uint64_t header = 0;  // the local header's offset
};

// The part's bytes through `ends`; their count, or nothing when they do
// not unpack.
std::optional<std::uint64_t> unpack(const File& file, const Part& part, XmlEnds& ends) {
  unsigned char local[kLocalHeaderSize];
  if (!file.read(part.header, local, sizeof local) || le(local, 4) != kLocalHeader) return std::nullopt;
  // The name and extra lengths are taken from the local header, as its extra field can differ in
  // length from the directory's. A header at 1000 with a 24-byte name and no extra field puts the
  // data at 1054.
  std::uint64_t at = part.header + kLocalHeaderSize + le(local + 26, 2) + le(local + 28, 2);
  std::uint64_t left = part.packed;
  std::vector<char> in(1 << 16);
  std::vector<char> out(1 << 18);
  std::uint64_t size = 0;
  if (part.method == kStored) {
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
      if (!file.read(at, in.data(), n)) return std::nullopt;
      ends.feed({in.data(), n});
      at += n;
      left -= n;
      size += n;
    }
    return size;
  }
  if (part.method != kDeflated) return std::nullopt;
  z_stream z{};
  // Negative window bits ask for raw deflate, as zip holds it, with no zlib header or trailer
  // around the data.
  if (::inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
      // Packed bytes that run out before the stream's end leave the status short of Z_STREAM_END,
      // which the check after the loop turns into a failure.
      if (n == 0 || !file.read(at, in.data(), n)) break;
      at += n;
      left -= n;
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    status = ::inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const std::size_t n = out.size() - z.avail_out;
    ends.feed({out.data(), n});
    size += n;
  }
  ::inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return size;
}

}  // namespace

std::optional<std::string> cut_workbook_part(const std::string& path, const std::vector<std::uint64_t>& sheet_row_bytes) {
  const File file(path);
  const std::uint64_t file_size = file.is_open() ? file.size() : 0;
  unsigned char end[kEndOfDirectorySize];
  // The library writes no zip comment: the directory's end closes the file.
  if (file_size < kEndOfDirectorySize || !file.read(file_size - kEndOfDirectorySize, end, sizeof end) ||
      le(end, 4) != kEndOfDirectory) {
    return "the workbook's zip directory is missing";
  }
  const std::uint32_t parts = le(end + 10, 2);
  std::uint64_t at = le(end + 16, 4);
  std::size_t sheets = 0;
  for (std::uint32_t i = 0; i < parts; ++i) {
    unsigned char entry[kDirectoryEntrySize];
    if (!file.read(at, entry, sizeof entry) || le(entry, 4) != kDirectoryEntry)
      return "the workbook's zip directory is cut short";
    Part part{.name = {}, .method = static_cast<std::uint16_t>(le(entry + 10, 2)), .packed = le(entry + 20, 4),
              .size = le(entry + 24, 4), .header = le(entry + 42, 4)};
    part.name.resize(le(entry + 28, 2));
    if (!file.read(at + kDirectoryEntrySize, part.name.data(), part.name.size()))
      return "the workbook's zip directory is cut short";
    at += kDirectoryEntrySize + part.name.size() + le(entry + 30, 2) + le(entry + 32, 2);

    XmlEnds ends;
    const std::optional<std::uint64_t> size = unpack(file, part, ends);
    if (!size || *size != part.size) return part.name + " does not unpack";
    const bool xml = part.name.ends_with(".xml") || part.name.ends_with(".rels");
    if (xml && !ends.whole()) return part.name + " is cut short";
    if (part.name.starts_with("xl/worksheets/sheet")) {
      ++sheets;
      const std::size_t number = std::strtoul(part.name.c_str() + std::strlen("xl/worksheets/sheet"), nullptr, 10);
      // The rows sit inside further XML, so a whole sheet is strictly larger than they are: with
      // 5000 bytes of rows, a part of 5000 is already cut. The list counts from 0 and sheet names
      // from 1.
      if (number >= 1 && number <= sheet_row_bytes.size() && *size <= sheet_row_bytes[number - 1])
        return part.name + " is cut short";
    }
  }
  // Catches a sheet that has no directory entry at all, which the loop cannot notice.
  if (sheets != sheet_row_bytes.size()) return "the workbook has " + std::to_string(sheets) + " of its sheets";
  return std::nullopt;
}

}  // namespace pevro::cli
