// An Excel workbook as the place a table's rows go, through libxlsxwriter
// in its constant-memory mode (each row goes to disk as it is written, so a
// million rows take no more memory than one). The rows come as the table
// format's text, a block of whole rows at a time, and every field becomes
// a text cell, so area codes keep their leading zero and numbers all their
// digits. The first row is the header: bold, frozen, and written again at
// the top of each further sheet once a sheet's 1,048,576 rows are full.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "block_output.h"

namespace pevro::cli {

class XlsxSink final : public BlockSink {
 public:
  // The most rows a sheet holds, header included: Excel's.
  static constexpr std::uint32_t kSheetRows = 1048576;

  // The workbook is written to `path` (a file libxlsxwriter creates or
  // truncates; /proc/self/fd/N names an open one), its working files in
  // `temp_folder`. `delimiter` is the rows' own; `name` is how messages
  // name the output. What cannot go into a cell as it stands (a field
  // longer than a cell holds, columns past the last) is named on
  // `diagnostics`. Throws OutputFailure.
  // `rows_per_sheet` is Excel's most unless a test asks for fewer.
  XlsxSink(const std::string& path, const std::string& temp_folder, char delimiter, std::string name,
           std::string& diagnostics, std::uint32_t rows_per_sheet = kSheetRows);
  ~XlsxSink() override;
  XlsxSink(const XlsxSink&) = delete;
  XlsxSink& operator=(const XlsxSink&) = delete;

  void write_block(std::string_view block) override;
  // Writes the workbook out, and reads it back to see that no part of it
  // was cut short (workbook_check.h). Throws OutputFailure.
  void close();

 private:
  struct Workbook;
  void write_row(const std::vector<std::string_view>& fields);
  void start_sheet();
  // Throws OutputFailure when a write of the sheet's rows to the library's
  // working file failed (see the .cpp); with `finished`, the sheet's last
  // row is written out and flushed first.
  void check_rows_written(bool finished);
  // The library's `error` said as the operating system's `system_error`
  // where that explains it ("Disk full."), else by the library's words.
  [[noreturn]] void fail(std::string_view what, int error, int system_error) const;

  std::unique_ptr<Workbook> book_;
  std::string path_;
  char delimiter_;
  std::string name_;
  std::string& diagnostics_;
  std::vector<std::string> header_;
  bool have_header_ = false;
  std::uint32_t rows_per_sheet_;
  std::uint32_t row_ = 0;     // the next row in the current sheet
  std::uint32_t sheets_ = 0;
  std::vector<std::uint64_t> sheet_row_bytes_;  // of each finished sheet
  std::string cell_;          // scratch
};

}  // namespace pevro::cli
