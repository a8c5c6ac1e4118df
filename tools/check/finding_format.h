// The forms check's report takes: "FILE:LINE: error: MESSAGE [kind]" lines
// and a summary line, or one JSON document. Each gives the text of the
// report's head, of one finding, and of its end; the command prints them as
// they come, so a long check shows its findings at once.
#pragma once

#include <string>

#include "check/data_check.h"

namespace pevro::tools {

class FindingFormat {
 public:
  virtual ~FindingFormat() = default;
  virtual std::string head() const = 0;
  virtual std::string finding(const Finding& f) = 0;
  // `clean`: whether the check passed, as the command judges it.
  virtual std::string end(const CheckSummary& summary, bool clean) const = 0;
};

class TextFindingFormat final : public FindingFormat {
 public:
  explicit TextFindingFormat(std::string file) : file_(std::move(file)) {}
  std::string head() const override { return {}; }
  std::string finding(const Finding& f) override;
  std::string end(const CheckSummary& summary, bool clean) const override;

 private:
  std::string file_;
};

class JsonFindingFormat final : public FindingFormat {
 public:
  explicit JsonFindingFormat(std::string file) : file_(std::move(file)) {}
  std::string head() const override;
  std::string finding(const Finding& f) override;
  std::string end(const CheckSummary& summary, bool clean) const override;

 private:
  std::string file_;
  bool first_ = true;
};

}  // namespace pevro::tools
