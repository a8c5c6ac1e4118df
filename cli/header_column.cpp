#include "header_column.h"

#include <algorithm>

#include "output_format.h"

namespace pevro::cli {
namespace {

// Spaces around a name: ASCII spaces and tabs, and the ideographic space
// that Chinese input methods type.
std::string_view trimmed(std::string_view name) {
  for (;;) {
    if (name.starts_with(' ') || name.starts_with('\t')) {
      name.remove_prefix(1);
    } else if (name.starts_with("\u3000")) {
      name.remove_prefix(3);
    } else if (name.ends_with(' ') || name.ends_with('\t')) {
      name.remove_suffix(1);
    } else if (name.ends_with("\u3000")) {
      name.remove_suffix(3);
    } else {
      return name;
    }
  }
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Tabs and other control bytes shown as TSV shows them.
std::string quoted(std::string_view name) {
  std::string out = "\"";
  append_tsv_escaped_bytes(out, name);
  return out + "\"";
}

}  // namespace

bool holds_name(const std::vector<std::string_view>& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(), [&](std::string_view field) { return same_name(field, name); });
}

std::optional<std::size_t> find_named_column(const std::vector<std::string_view>& header, std::string_view name,
                                             char delimiter, std::string& error) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!same_name(header[i], name)) continue;
    if (found) {
      error = "the header names column " + quoted(name) + " twice (columns " + std::to_string(*found + 1) +
              " and " + std::to_string(i + 1) + "); give its number";
      return std::nullopt;
    }
    found = i;
  }
  if (found) return found;

  error = "the header has no column named " + quoted(name) + "; its columns are";
  for (std::size_t i = 0; i < header.size(); ++i) error += (i == 0 ? " " : ", ") + quoted(header[i]);
  // One field holding the other usual delimiters: the table is split by them.
  bool tabs = false, semicolons = false, commas = false;
  for (const std::string_view field : header) {
    tabs |= field.find('\t') != std::string_view::npos;
    semicolons |= field.find(';') != std::string_view::npos;
    commas |= field.find(',') != std::string_view::npos;
  }
  // The hint says where the rows were split, so that it never reads as if
  // the delimiter the user named had been ignored.
  const std::string split = delimiter == '\t'  ? "tabs"
                            : delimiter == ',' ? "commas"
                            : delimiter == ';' ? "semicolons"
                                               : std::string("'") + delimiter + "'";
  if (tabs && delimiter != '\t') {
    error += "; the header holds tabs, but its rows are split at " + split + ": --tsv splits them at tabs";
  } else if (semicolons && delimiter != ';') {
    error += "; the header holds semicolons, but its rows are split at " + split +
             ": --delimiter ';' splits them there";
  } else if (commas && delimiter != ',') {
    error += "; the header holds commas, but its rows are split at " + split +
             ": --csv with no --tsv or --delimiter splits them at commas";
  }
  return std::nullopt;
}

}  // namespace pevro::cli
