#include "import/csv_line.h"

namespace pevro::tools {

bool split_csv(std::string_view line, std::vector<Cell>& fields) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    Cell cell;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      cell.start = i;
      for (;;) {
        if (i >= line.size()) return false;  // unterminated quote
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            cell.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell.text += line[i++];
      }
      while (i < line.size() && line[i] == ' ') ++i;
      if (i < line.size() && line[i] != ',') return false;
    } else {
      cell.start = i;
      while (i < line.size() && line[i] != ',') cell.text += line[i++];
    }
    fields.push_back(std::move(cell));
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

void split_tsv(std::string_view line, std::vector<Cell>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(Cell{std::string(line.substr(start, tab - start)), start});
    if (tab == std::string_view::npos) return;
    start = tab + 1;
  }
}

}  // namespace pevro::tools
