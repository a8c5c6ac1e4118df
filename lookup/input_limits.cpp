#include "input_limits.h"

namespace pevro {

std::string byte_count_text(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  constexpr std::size_t kMiB = kKiB * kKiB;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string too_long_row_text(std::size_t limit) {
  return "longer than " + byte_count_text(limit) + ", the limit of a row; passed over to the next line end";
}

}  // namespace pevro
