// Turns batch answers into output lines: tab-separated columns or JSON, in
// UTF-8, one line per query whatever the bytes in the input or the data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch_lookup.h"
#include "first_match_index.h"

namespace pevro::cli {

enum class Format { kTsv, kJson };

class AnswerPrinter {
 public:
  AnswerPrinter(Format format, const FirstMatchIndex& index);

  // Appends the line for one query (with its LF) to `out`. For a refused
  // query also appends a line for standard error to `diagnostics`.
  void print(std::string_view input, const BatchAnswer& answer, std::string& out,
             std::string& diagnostics);

 private:
  const std::string& found_columns(std::uint32_t region);

  Format format_;
  const FirstMatchIndex& index_;
  // Decoded and escaped fields of each region, built on first use: a batch
  // asks for the same few hundred places over and over.
  std::vector<std::string> found_cache_;
  std::vector<bool> cached_;
  std::string not_found_;
};

// Column text for tab-separated output: backslash, tab, CR and LF escaped.
void append_tsv_escaped(std::string& out, std::string_view utf8);

}  // namespace pevro::cli
