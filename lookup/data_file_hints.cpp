/*
 * Tells from a file's name, its opening bytes or its region texts whether it is in another format
 * or encoding, and words the advice for its user. The checks and the messages are separate: a
 * caller runs a check first and asks for the matching text only when it holds.
 */
#include "data_file_hints.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "byte_words.h"
#include "utf8_text.h"

namespace pevro {

bool looks_like_phone_dat(const std::string& path, std::string_view head) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path
  // as the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "phone.dat") return true;
  // The size test also guards the read of head[7] below.
  if (head.size() < 8 || !byte_words::all_digits(head.substr(0, 4))) return false;
  // An offset inside a file of a few megabytes has a zero high byte; text
  // never holds one.
  return head[7] == '\0';
}

bool looks_like_phone_dat(const std::string& path) {
  char head[8];
  ssize_t n = 0;
  if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
    n = ::read(fd, head, sizeof head);
    ::close(fd);
  }
  // If the open or the read fails, the head is empty and the name alone decides.
  return looks_like_phone_dat(path, std::string_view(head, n > 0 ? static_cast<std::size_t>(n) : 0));
}

bool region_texts_are_utf8(const FirstMatchIndex& index) {
  std::size_t utf8 = 0;
  for (std::uint32_t region = 0; region < index.region_count(); ++region) {
    const std::string_view text = index.region(region);
    if (byte_words::is_ascii(text)) continue;
    if (!is_valid_utf8(text)) return false;
    ++utf8;
  }
  // Texts that are all ASCII read the same in GBK and UTF-8, so they are no evidence and give
  // false.
  return utf8 > 0;
}

std::string phone_dat_hint(const std::string& path) {
  return path + " looks like a phone.dat file; pevro-data import --format phonedat -o pevro.dat " + path +
         " converts it";
}

std::string utf8_places_hint(const std::string& path) {
  return "the data file " + path +
         " holds its place names in UTF-8, but a data file's text is GBK, so they show as other characters; "
         "convert it with iconv -f UTF-8 -t CP936 " + path + " > pevro-gbk.dat";
}

}  // namespace pevro
