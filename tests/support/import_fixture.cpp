#include "support/import_fixture.h"

namespace testsupport {
namespace {

constexpr int kStatusTop = 15, kStatusBottom = 23;  // the status window's interior

std::string StatusRow(const Picture& p, int row) {
  std::string text = p.Text(row, 5, 75);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string ImportFixture::StatusLines() const {
  std::string s;
  for (const auto& p : ReadScreenLog(log_)) {
    for (int row = kStatusTop; row <= kStatusBottom; ++row) s += StatusRow(p, row) + "\n";
  }
  return s;
}

std::vector<std::string> ImportFixture::LinesBeforePauses(int ms) const {
  std::vector<std::string> lines;
  for (const auto& p : ReadScreenLog(log_)) {
    if (p.head != "=== pause " + std::to_string(ms)) continue;
    std::string last;
    for (int row = kStatusTop; row <= kStatusBottom; ++row) {
      if (std::string text = StatusRow(p, row); !text.empty()) last = text;
    }
    lines.push_back(last);
  }
  return lines;
}

}  // namespace testsupport
