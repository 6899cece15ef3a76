// The run report (DESKMAIL_REPORT) read back with a real JSON parser, and
// compared with the fields a test expects of it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// The report at path, parsed; a test failure and null when it is missing or
// no JSON.
nlohmann::json ReadRunReport(const std::string& path);

// Expects every field of `expected` in `report` with its value: objects
// member by member (the report may hold more), arrays element by element and
// of the same length, everything else equal.
void ExpectFields(const nlohmann::json& report, const nlohmann::json& expected,
                  const std::string& where = "");

}  // namespace testsupport
