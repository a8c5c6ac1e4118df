#include "finding_printers.h"

#include <cstdio>

#include "gbk_text.h"
#include "text_util.h"

namespace pevro::tools {
namespace {

const char* severity_name(Finding::Severity s) { return s == Finding::Severity::kError ? "error" : "warning"; }

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

void TextFindingPrinter::report(const Finding& f) {
  put(file_ + ":" + std::to_string(f.line) + ": " + severity_name(f.severity) + ": " + f.message + " [" + f.kind +
      "]\n");
}

void TextFindingPrinter::finish(const CheckSummary& s) const {
  std::printf("%s: %llu records, %llu errors, %llu warnings\n", file_.c_str(),
              static_cast<unsigned long long>(s.records), static_cast<unsigned long long>(s.errors),
              static_cast<unsigned long long>(s.warnings));
}

JsonFindingPrinter::JsonFindingPrinter(const std::string& file) {
  put("{\"file\":" + json_string(sanitize_utf8(file)) + ",\"findings\":[");
}

void JsonFindingPrinter::report(const Finding& f) {
  std::string out = first_ ? "\n" : ",\n";
  first_ = false;
  out += "{\"line\":" + std::to_string(f.line) + ",\"severity\":\"" + severity_name(f.severity) +
         "\",\"kind\":\"" + f.kind + "\",\"message\":" + json_string(f.message);
  if (f.code != 0) out += ",\"code\":" + std::to_string(f.code);
  if (!f.token.empty()) out += ",\"token\":" + json_string(f.token);
  out += "}";
  put(out);
}

void JsonFindingPrinter::finish(const CheckSummary& s, bool clean) const {
  put("\n],\"records\":" + std::to_string(s.records) + ",\"errors\":" + std::to_string(s.errors) +
      ",\"warnings\":" + std::to_string(s.warnings) + ",\"clean\":" + (clean ? "true" : "false") + "}\n");
}

}  // namespace pevro::tools
