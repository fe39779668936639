#pragma once
// A scratch directory per test and a log that remembers its lines.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/services.h"

namespace mg::store::testing {

namespace fs = std::filesystem;

struct LinesLog : LogSink {
  void line(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

class ScratchDir : public ::testing::Test {
 public:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "mg-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root = templ;
    dir = root / "data";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path root, dir;
};

}  // namespace mg::store::testing
