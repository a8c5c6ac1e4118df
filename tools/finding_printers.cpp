#include "finding_printers.h"

#include <cstdio>

#include "gbk_text.h"
#include "json_writer.h"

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

// The document is written as the findings come, so a long check shows its
// findings at once: the head, one object per finding, then the totals.
JsonFindingPrinter::JsonFindingPrinter(const std::string& file) {
  std::string head = "{\"file\":";
  json::append_string(head, sanitize_utf8(file));
  put(head + ",\"findings\":[");
}

void JsonFindingPrinter::report(const Finding& f) {
  std::string out = first_ ? "\n" : ",\n";
  first_ = false;
  json::Writer object(out);
  object.begin_object()
      .member("line", f.line)
      .member("severity", severity_name(f.severity))
      .member("kind", f.kind)
      .member("message", f.message);
  if (f.code != 0) object.member("code", f.code);
  if (!f.token.empty()) object.member("token", f.token);
  object.end_object();
  put(out);
}

void JsonFindingPrinter::finish(const CheckSummary& s, bool clean) const {
  put("\n],\"records\":" + std::to_string(s.records) + ",\"errors\":" + std::to_string(s.errors) +
      ",\"warnings\":" + std::to_string(s.warnings) + ",\"clean\":" + (clean ? "true" : "false") + "}\n");
}

}  // namespace pevro::tools
