// Stand-in for libFuzzer when the build is not a clang fuzzing build: replays the seed files
// given on the command line, then a fixed number of deterministic mutations of them, so that every
// ordinary test run pushes damaged input through the reader under the sanitizers.
#include <array>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void collect(const std::filesystem::path& p, std::vector<std::vector<uint8_t>>& out) {
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) {
    for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
      if (e.is_regular_file()) collect(e.path(), out);
    return;
  }
  std::ifstream f(p, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "seed %s not found, skipped\n", p.c_str());
    return;
  }
  out.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void run(const std::vector<uint8_t>& d) { LLVMFuzzerTestOneInput(d.data(), d.size()); }

}  // namespace

int main(int argc, char** argv) {
  long runs = 1000;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::strtol(argv[++i], nullptr, 10);
    } else {
      collect(argv[i], seeds);
    }
  }
  seeds.emplace_back();  // the empty input
  for (auto& s : seeds) run(s);

  std::mt19937 rng(12345);
  for (long r = 0; r < runs; ++r) {
    std::vector<uint8_t> d = seeds[rng() % seeds.size()];
    int edits = 1 + rng() % 8;
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 6) {
        case 0:  // flip a bit
          if (!d.empty()) d[rng() % d.size()] ^= uint8_t(1u << (rng() % 8));
          break;
        case 1:  // hostile byte
          if (!d.empty()) d[rng() % d.size()] = uint8_t(std::array<int, 6>{0, 0xFF, 0x7F, 0x80, 1, 0xFE}[rng() % 6]);
          break;
        case 2:  // cut short
          if (!d.empty()) d.resize(rng() % d.size());
          break;
        case 3:  // insert random bytes
          for (int k = 0, n = 1 + rng() % 16; k < n; ++k)
            d.insert(d.begin() + (d.empty() ? 0 : rng() % d.size()), uint8_t(rng()));
          break;
        case 4:  // large little-endian count
          if (d.size() >= 4) {
            size_t at = rng() % (d.size() - 3);
            uint32_t v = std::array<uint32_t, 4>{0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, 0xFFFFu}[rng() % 4];
            std::memcpy(&d[at], &v, 4);
          }
          break;
        case 5:  // duplicate a block
          if (d.size() > 2) {
            size_t a = rng() % d.size(), n = 1 + rng() % std::min<size_t>(64, d.size() - a);
            std::vector<uint8_t> blk(d.begin() + a, d.begin() + a + n);
            d.insert(d.begin() + rng() % d.size(), blk.begin(), blk.end());
          }
          break;
      }
    }
    run(d);
  }
  std::printf("%zu seeds, %ld mutations: no crash\n", seeds.size(), runs);
  return 0;
}
