// A window stand-in that records what the query did to it.
#pragma once

#include <string>
#include <vector>

#include "number_query.h"

namespace pevro::testing {

class FakeWindow final : public QueryServices {
 public:
  explicit FakeWindow(std::string input = {}) : input(std::move(input)) {}

  std::string input_text() override {
    calls.push_back("input_text");
    return input;
  }
  void select_and_focus_input() override { calls.push_back("select_and_focus"); }
  void show_message(std::string_view text, std::string_view caption) override {
    calls.push_back("show_message");
    message = {std::string(text), std::string(caption)};
  }
  void show_result(std::string_view province, std::string_view city, std::string_view area_code,
                   std::string_view card_type) override {
    calls.push_back("show_result");
    result = {std::string(province), std::string(city), std::string(area_code), std::string(card_type)};
  }

  std::string input;
  std::vector<std::string> calls;
  std::vector<std::string> message;  // text, caption
  std::vector<std::string> result;   // province, city, area code, card type
};

}  // namespace pevro::testing
