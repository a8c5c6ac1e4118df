// Where a workbook is made when its output is not a file to replace (a
// pipe, a device, standard output): libxlsxwriter writes to a path and
// seeks back in it, so the workbook is made in an unnamed file in the
// temporary folder and copied out once whole.
#pragma once

#include <string>

#include "block_output.h"

namespace pevro::cli {

class WorkbookScratch {
 public:
  // Throws OutputFailure when no file can be made in `folder`.
  explicit WorkbookScratch(const std::string& folder);
  ~WorkbookScratch();
  WorkbookScratch(const WorkbookScratch&) = delete;
  WorkbookScratch& operator=(const WorkbookScratch&) = delete;

  int fd() const { return fd_; }
  // Copies the workbook to `out`, a block at a time. A workbook cut short
  // must not pass for a whole one: a failed read throws IoFailure.
  void copy_to(BlockOutput& out) const;

 private:
  int fd_ = -1;
};

// The temporary folder: $TMPDIR, else /tmp.
std::string temp_folder();

}  // namespace pevro::cli
