#include "xlsx_sink.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

#include "csv_reader.h"
#include "output_file.h"
#include "string_source.h"
#include "utf8_text.h"

namespace pevro::cli {
namespace {

// A cell's most characters, and a sheet's most columns: Excel's.
constexpr std::size_t kCellCharacters = 32767;
constexpr std::size_t kSheetColumns = 16384;

constexpr char kHex[] = "0123456789ABCDEF";

// The cell text of a field: UTF-8 as it is, but each byte that does not
// decode (a refused row's bytes as they came) and each control byte but
// tab, CR and LF as \xHH, as tab-separated output shows them: a workbook
// holds only text, and readers differ on escapes of control characters.
// At most kCellCharacters characters. Returns whether the field was cut.
bool cell_text(std::string_view field, std::string& cell) {
  cell.clear();
  std::size_t characters = 0;
  for (std::size_t i = 0; i < field.size(); ++characters) {
    if (characters == kCellCharacters) return true;
    const std::size_t length = decode_utf8_char(field, i).length;
    const auto byte = static_cast<unsigned char>(field[i]);
    const bool control = byte == 0x7F || (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n');
    if (length == 0 || control) {
      ++i;
      cell += "\\x";
      cell += kHex[byte >> 4];
      cell += kHex[byte & 0xF];
    } else {
      cell.append(field.substr(i, length));
      i += length;
    }
  }
  return false;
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
      delimiter_(delimiter),
      name_(std::move(name)),
      diagnostics_(diagnostics),
      rows_per_sheet_(std::max<std::uint32_t>(rows_per_sheet, 2)) {
  book_->temp_folder = temp_folder;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = book_->temp_folder.data();
  book_->book = workbook_new_opt(path.c_str(), &options);
  if (!book_->book) throw OutputFailure("cannot make a workbook for " + name_, 0);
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

void XlsxSink::fail(std::string_view what, int error) const {
  throw OutputFailure("cannot write the workbook " + name_ + ": " + std::string(what) + " (" +
                          lxw_strerror(static_cast<lxw_error>(error)) + ")",
                      0);
}

void XlsxSink::start_sheet() {
  book_->sheet = workbook_add_worksheet(book_->book, nullptr);
  if (!book_->sheet) fail("cannot add a sheet", LXW_ERROR_MEMORY_MALLOC_FAILED);
  ++sheets_;
  row_ = 0;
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
    const lxw_error error = worksheet_write_string(book_->sheet, row_, static_cast<lxw_col_t>(column),
                                                   cell_.c_str(), format);
    if (error != LXW_NO_ERROR) fail("cannot write a cell", error);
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
  while (reader.next(record)) write_row(record.fields);
}

void XlsxSink::close() {
  lxw_workbook* const book = book_->book;
  book_->book = nullptr;
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR) fail("cannot finish it", error);
}

}  // namespace pevro::cli
