#include "support/run_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"

namespace testsupport {

nlohmann::json ReadRunReport(const std::string& path) {
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << "no run report at " << path;
    return nullptr;
  }
  const std::string text = ReadFile(path);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) ADD_FAILURE() << "run report is no JSON:\n" << text;
  return doc;
}

void ExpectFields(const nlohmann::json& report, const nlohmann::json& expected,
                  const std::string& where) {
  if (expected.is_object()) {
    if (!report.is_object()) {
      ADD_FAILURE() << where << ": not an object: " << report.dump();
      return;
    }
    for (const auto& [name, value] : expected.items()) {
      if (!report.contains(name)) {
        ADD_FAILURE() << where << "." << name << ": missing";
        continue;
      }
      ExpectFields(report[name], value, where + "." + name);
    }
  } else if (expected.is_array()) {
    if (!report.is_array() || report.size() != expected.size()) {
      ADD_FAILURE() << where << ": " << report.dump() << ", expected " << expected.dump();
      return;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
      ExpectFields(report[i], expected[i], where + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(report, expected) << where;
  }
}

}  // namespace testsupport
