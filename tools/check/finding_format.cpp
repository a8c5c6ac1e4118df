#include "check/finding_format.h"

#include "utf8_text.h"
#include "json_writer.h"

namespace pevro::tools {
namespace {

const char* severity_name(Finding::Severity s) { return s == Finding::Severity::kError ? "error" : "warning"; }

}  // namespace

std::string TextFindingFormat::finding(const Finding& f) {
  return file_ + ":" + std::to_string(f.line) + ": " + severity_name(f.severity) + ": " + f.message + " [" +
         f.kind + "]\n";
}

std::string TextFindingFormat::end(const CheckSummary& s, bool) const {
  return file_ + ": " + std::to_string(s.records) + " records, " + std::to_string(s.errors) + " errors, " +
         std::to_string(s.warnings) + " warnings\n";
}

// The head, one object per finding, then the totals.
std::string JsonFindingFormat::head() const {
  std::string head = "{\"file\":";
  json::append_string(head, sanitize_utf8(file_));
  return head + ",\"findings\":[";
}

std::string JsonFindingFormat::finding(const Finding& f) {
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
  return out;
}

std::string JsonFindingFormat::end(const CheckSummary& s, bool clean) const {
  return "\n],\"records\":" + std::to_string(s.records) + ",\"errors\":" + std::to_string(s.errors) +
         ",\"warnings\":" + std::to_string(s.warnings) + ",\"clean\":" + (clean ? "true" : "false") + "}\n";
}

}  // namespace pevro::tools
