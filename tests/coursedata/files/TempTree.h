/*
 * Gives a test a folder of its own under the system's temporary folder, named from the process id
 * and the running test's name, and deletes it when the object goes out of scope. Paths come back
 * from the / operator as plain strings, and Write makes the parent folders it needs. RecordingSink
 * is registered as the message sink for as long as it lives.
 */
#pragma once
// A temporary folder for one test, with helpers to write and read files in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "coursedata/base/MessageSink.h"

namespace fs = std::filesystem;

struct TempTree {
  fs::path root;
  TempTree() {
    root = fs::temp_directory_path() /
           ("vls-files-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempTree() {
    std::error_code ec;
    // Owner rights go back on the root first, so that its entries can be removed. The error code
    // keeps a failed clean-up from throwing out of the destructor.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  std::string operator/(const std::string& rel) const { return (root / rel).string(); }
  std::string Write(const std::string& rel, const std::string& content) const {
    fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  static std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The message sink of a test: records what course-data code shows.
struct RecordingSink : MessageSink {
  std::vector<std::pair<unsigned, std::string>> shown;
  RecordingSink() { SetMessageSink(this); }
  ~RecordingSink() override { SetMessageSink(nullptr); }
  int Afficher(unsigned id, unsigned, const std::optional<std::string>& c) override {
    shown.emplace_back(id, c.value_or(""));
    return msgbox::IDOK;
  }
};
