/*
 * Converts GB18030 to UTF-8 through iconv, at most 4096 output bytes at a time, so long text needs
 * no large buffer of its own.
 */
#include "gb18030_text.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace pevro {
namespace {

// One conversion descriptor per thread, reset for each text: opening one
// costs more than converting a short field.
class Gb18030Decoder {
 public:
  Gb18030Decoder() : cd_(::iconv_open("UTF-8", "GB18030")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert GB18030 to UTF-8");
  }
  ~Gb18030Decoder() { ::iconv_close(cd_); }
  Gb18030Decoder(const Gb18030Decoder&) = delete;
  Gb18030Decoder& operator=(const Gb18030Decoder&) = delete;

  // For A followed by a lone C4, A is appended, bad_offset is 1 and cut_short is true.
  bool decode(std::string_view bytes, std::string& out, std::size_t& bad_offset, bool& cut_short) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    char chunk[4096];
    while (left > 0) {
      char* dst = chunk;
      std::size_t room = sizeof chunk;
      const std::size_t rc = ::iconv(cd_, &in, &left, &dst, &room);
      out.append(chunk, static_cast<std::size_t>(dst - chunk));
      // E2BIG means only that `chunk` is full: `in` and `left` have moved on, and the loop
      // converts the rest.
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
        bad_offset = static_cast<std::size_t>(in - bytes.data());
        cut_short = errno == EINVAL;
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool gb18030_to_utf8(std::string_view bytes, std::string& out, std::size_t& bad_offset, bool& cut_short) {
  // If iconv lacks the conversion, the constructor throws here, and the thread's next call tries
  // again.
  thread_local Gb18030Decoder decoder;
  return decoder.decode(bytes, out, bad_offset, cut_short);
}

}  // namespace pevro
