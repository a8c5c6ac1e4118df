// How check prints its findings: "FILE:LINE: error: MESSAGE [kind]" lines
// and a summary line, or one JSON document.
#pragma once

#include <string>

#include "data_check.h"

namespace pevro::tools {

class TextFindingPrinter final : public FindingSink {
 public:
  explicit TextFindingPrinter(std::string file) : file_(std::move(file)) {}
  void report(const Finding& f) override;
  void finish(const CheckSummary& summary) const;

 private:
  std::string file_;
};

class JsonFindingPrinter final : public FindingSink {
 public:
  explicit JsonFindingPrinter(const std::string& file);
  void report(const Finding& f) override;
  void finish(const CheckSummary& summary, bool clean) const;

 private:
  bool first_ = true;
};

}  // namespace pevro::tools
