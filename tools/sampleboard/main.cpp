// deskmail-sampleboard DIR [--entries N [--live M]]
// Writes a sample RA board into DIR: CONFIG.RA and MESSAGES.RA, the user
// files and the message base, all in that one directory. With --entries it
// writes a large base for benchmarks instead of the small sample.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "sample_board.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: deskmail-sampleboard DIR [--entries N (1..65536)] [--live M (1..32767)]\n");
  return 2;
}

bool ParseCount(const char* s, std::size_t max, std::size_t& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(s, &end, 10);
  if (end == s || *end != '\0' || v == 0 || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string dir = argv[1];
  bool large = false;
  sampleboard::LargeBase size;
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) return Usage();
    if (opt == "--entries" && ParseCount(argv[++i], 65536, size.entries)) {
      large = true;
    } else if (opt == "--live" && ParseCount(argv[++i], 32767, size.live)) {
      large = true;
    } else {
      return Usage();
    }
  }
  if (size.live > size.entries) size.live = size.entries;
  try {
    std::filesystem::create_directories(dir);
    if (dir.back() != '/') dir += '/';
    testsupport::WriteBoard(large ? sampleboard::LargeBoard(size) : sampleboard::SmallBoard(), dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "deskmail-sampleboard: %s\n", e.what());
    return 1;
  }
  std::printf("Sample board written to %s\n", dir.c_str());
  return 0;
}
