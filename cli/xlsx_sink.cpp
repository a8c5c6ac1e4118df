#include "xlsx_sink.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "csv_reader.h"
#include "output_file.h"
#include "string_source.h"
#include "system_error_text.h"
#include "utf8_text.h"
#include "workbook_check.h"

namespace pevro::cli {
namespace {

// A cell's most characters, and a sheet's most columns: Excel's.
constexpr std::size_t kCellCharacters = 32767;
constexpr std::size_t kSheetColumns = 16384;

constexpr char kHex[] = "0123456789ABCDEF";

// Whether a sheet's XML can hold the character and a reader takes it for
// text: XML 1.0 has no C0 control but tab, LF and CR, and no U+FFFE or
// U+FFFF; the other non-characters (U+FDD0 to U+FDEF, the last two of
// every plane) it holds but tells applications not to use. DEL is left
// out as tab-separated output leaves it out.
bool text_a_sheet_holds(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\r' || c == '\n';
  if (c == 0x7F) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  return (c & 0xFFFE) != 0xFFFE;
}

// The cell text of a field: UTF-8 as it is, but each byte that does not
// decode (a refused row's bytes as they came) and each byte of a character
// a sheet cannot hold as text (above) as \xHH, as tab-separated output
// shows control bytes: a workbook holds only text, a sheet with such a
// character is no well-formed XML, and readers differ on escapes of them.
// At most kCellCharacters characters. Returns whether the field was cut.
bool cell_text(std::string_view field, std::string& cell) {
  cell.clear();
  std::size_t characters = 0;
  for (std::size_t i = 0; i < field.size(); ++characters) {
    if (characters == kCellCharacters) return true;
    const Utf8Char c = decode_utf8_char(field, i);
    if (c.length != 0 && text_a_sheet_holds(c.code_point)) {
      cell.append(field.substr(i, c.length));
      i += c.length;
      continue;
    }
    // A byte that does not decode counts as one character; the bytes of a
    // character held out, as the one character they are.
    for (const std::size_t end = i + std::max<std::size_t>(c.length, 1); i < end; ++i) {
      const auto byte = static_cast<unsigned char>(field[i]);
      cell += "\\x";
      cell += kHex[byte >> 4];
      cell += kHex[byte & 0xF];
    }
  }
  return false;
}

// libxlsxwriter says its own failures on the C library's standard error,
// naming the /proc path it was given ("/proc/self/fd/3"); the sink says
// them in words of its own instead. While the library runs, its lines go
// to memory and are dropped. No other code of pevro-lookup writes through
// that stream (everything else writes to the descriptor), and the library
// runs on one thread at a time, the one whose turn the output is.
class LibraryLinesHeld {
 public:
  LibraryLinesHeld() : saved_(stderr), held_(::open_memstream(&text_, &size_)) {
    if (held_) stderr = held_;
  }
  ~LibraryLinesHeld() {
    stderr = saved_;
    if (held_) std::fclose(held_);
    std::free(text_);
  }
  LibraryLinesHeld(const LibraryLinesHeld&) = delete;
  LibraryLinesHeld& operator=(const LibraryLinesHeld&) = delete;

 private:
  FILE* saved_;
  char* text_ = nullptr;
  std::size_t size_ = 0;
  FILE* held_;
};

// Failures the operating system's errno explains (a full disk, a file
// that cannot be created): said by that reason.
bool file_error(lxw_error error) {
  return error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
         error == LXW_ERROR_READING_TMPFILE || error == LXW_ERROR_ZIP_FILE_OPERATION ||
         error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE;
}

}  // namespace

struct XlsxSink::Workbook {
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* header = nullptr;
  lxw_format* text = nullptr;
  std::string temp_folder;  // libxlsxwriter keeps the pointer
};

XlsxSink::XlsxSink(const std::string& path, const std::string& temp_folder, char delimiter, std::string name,
                   std::string& diagnostics, std::uint32_t rows_per_sheet)
    : book_(std::make_unique<Workbook>()),
      path_(path),
      delimiter_(delimiter),
      name_(std::move(name)),
      diagnostics_(diagnostics),
      rows_per_sheet_(std::max<std::uint32_t>(rows_per_sheet, 2)) {
  book_->temp_folder = temp_folder;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = book_->temp_folder.data();
  int err = 0;
  {
    const LibraryLinesHeld held;
    errno = 0;
    book_->book = workbook_new_opt(path.c_str(), &options);
    err = errno;
  }
  if (!book_->book) {
    throw OutputFailure("cannot make a workbook for " + name_ + (err != 0 ? ": " + system_error_text(err) : ""),
                        err);
  }
  book_->header = workbook_add_format(book_->book);
  format_set_bold(book_->header);
  format_set_num_format(book_->header, "@");
  book_->text = workbook_add_format(book_->book);
  format_set_num_format(book_->text, "@");  // cells stay text when edited
  start_sheet();
}

XlsxSink::~XlsxSink() {
  // An unfinished workbook is dropped unwritten; its working files go with it.
  if (book_->book) lxw_workbook_free(book_->book);
}

void XlsxSink::fail(std::string_view what, int error, int system_error) const {
  const auto lxw = static_cast<lxw_error>(error);
  if (system_error != 0 && file_error(lxw))
    throw OutputFailure("cannot write the workbook " + name_ + ": " + system_error_text(system_error), system_error);
  throw OutputFailure("cannot write the workbook " + name_ + ": " + std::string(what) + " (" + lxw_strerror(lxw) + ")",
                      0);
}

// In constant-memory mode the library prints each finished row into a
// working file of the sheet's own and never looks whether that succeeded:
// a full disk or an I/O error there would leave rows out of a workbook it
// still closes without an error. The stream keeps the failure: looked at
// after every cell (a cell of a new row prints the row before), and once
// more for the row the library holds back until the sheet is done.
void XlsxSink::check_rows_written(bool finished) {
  lxw_worksheet* const sheet = book_->sheet;
  if (!sheet || !sheet->optimize_tmpfile) return;
  if (finished) {
    errno = 0;
    lxw_worksheet_write_single_row(sheet);  // the library's own call; a second at the close writes nothing
    std::fflush(sheet->optimize_tmpfile);
  }
  if (!::ferror_unlocked(sheet->optimize_tmpfile)) {
    if (finished) sheet_row_bytes_.push_back(static_cast<std::uint64_t>(::ftello(sheet->optimize_tmpfile)));
    return;
  }
  const int err = errno != 0 ? errno : EIO;
  throw OutputFailure("cannot write the workbook " + name_ + ": " + system_error_text(err), err);
}

void XlsxSink::start_sheet() {
  check_rows_written(true);
  book_->sheet = workbook_add_worksheet(book_->book, nullptr);
  if (!book_->sheet) fail("cannot add a sheet", LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
  ++sheets_;
  row_ = 0;
  if (sheets_ > 1) {
    diagnostics_ += "pevro-lookup: " + name_ + ": sheet " + std::to_string(sheets_ - 1) + " is full with its " +
                    std::to_string(rows_per_sheet_) + " rows; the rows go on in sheet " + std::to_string(sheets_) +
                    ", under the header again\n";
  }
  if (!have_header_) return;
  std::vector<std::string_view> header(header_.begin(), header_.end());
  write_row(header);
}

void XlsxSink::write_row(const std::vector<std::string_view>& fields) {
  if (row_ == rows_per_sheet_) start_sheet();  // the header goes first on the new sheet
  const bool header = have_header_ ? false : (have_header_ = true);
  if (header) header_.assign(fields.begin(), fields.end());
  const bool header_row = row_ == 0;
  lxw_format* const format = header_row ? book_->header : book_->text;
  for (std::size_t column = 0; column < fields.size(); ++column) {
    if (column == kSheetColumns) {
      diagnostics_ += "pevro-lookup: " + name_ + ": sheet " + std::to_string(sheets_) + " row " +
                      std::to_string(row_ + 1) + ": " + std::to_string(fields.size() - kSheetColumns) +
                      " fields past the sheet's last column (16,384) are left out\n";
      break;
    }
    if (fields[column].empty()) continue;
    if (cell_text(fields[column], cell_)) {
      diagnostics_ += "pevro-lookup: " + name_ + ": sheet " + std::to_string(sheets_) + " row " +
                      std::to_string(row_ + 1) + " column " + std::to_string(column + 1) +
                      ": the field is cut to the 32,767 characters a cell holds\n";
    }
    errno = 0;
    const lxw_error error = worksheet_write_string(book_->sheet, row_, static_cast<lxw_col_t>(column),
                                                   cell_.c_str(), format);
    if (error != LXW_NO_ERROR) fail("cannot write a cell", error, errno);
    check_rows_written(false);  // errno is still the failed write's
  }
  if (header_row) worksheet_freeze_panes(book_->sheet, 1, 0);
  ++row_;
}

void XlsxSink::write_block(std::string_view block) {
  StringSource source(block);
  // The rows are the table format's own: well-formed, and as long as they
  // came (the input's limit applies before).
  CsvReader reader(source, 1 << 20, CsvDialect{.delimiter = delimiter_}, SIZE_MAX);
  CsvRecord record;
  const LibraryLinesHeld held;
  while (reader.next(record)) write_row(record.fields);
}

void XlsxSink::close() {
  {
    const LibraryLinesHeld held;
    check_rows_written(true);
  }
  lxw_workbook* const book = book_->book;
  book_->book = nullptr;
  lxw_error error = LXW_NO_ERROR;
  int err = 0;
  {
    const LibraryLinesHeld held;
    errno = 0;
    error = workbook_close(book);
    err = errno;
  }
  if (error != LXW_NO_ERROR) fail("cannot finish it", error, err);
  if (const std::optional<std::string> cut = cut_workbook_part(path_, sheet_row_bytes_)) {
    throw OutputFailure("cannot write the workbook " + name_ + ": " + *cut +
                            ", as a write of the library's working files fails on a full disk",
                        0);
  }
}

}  // namespace pevro::cli
