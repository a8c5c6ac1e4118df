/*
 * Makes a nameless temporary file behind a descriptor held for the object's life, then copies it
 * from the start into a block output. With no name left, the file goes away once its last
 * descriptor is closed.
 */
#include "workbook_scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "fd_source.h"
#include "io_failure.h"
#include "output_file.h"
#include "system_error_text.h"

namespace pevro::cli {

std::string temp_folder() {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  return tmp && *tmp ? tmp : "/tmp";
}

WorkbookScratch::WorkbookScratch(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // No unnamed files here: a named one, unlinked at once.
    std::string name = folder + "/pevro-lookup.xlsx.XXXXXX";
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) throw OutputFailure("cannot make a temporary file in " + folder + ": " + system_error_text(errno), errno);
    ::unlink(name.c_str());
  }
}

WorkbookScratch::~WorkbookScratch() { ::close(fd_); }

void WorkbookScratch::copy_to(BlockOutput& out) const {
  // Rewound first, so the copy does not depend on where earlier use left the offset.
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw IoFailure::from_errno(errno);
  FdSource scratch(fd_, FdSource::Ownership::kBorrowed);
  char block[1 << 16];
  while (const std::size_t n = scratch.read(block, sizeof block)) {
    out.buffer().append(block, n);
    if (!out.maybe_flush()) return;
  }
}

}  // namespace pevro::cli
