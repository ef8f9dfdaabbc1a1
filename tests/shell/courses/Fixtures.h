#pragma once
// Folders of courses built at test time: course files written by the project's course writer from
// small descriptions, a clock whose waits pass at once, and a recorder of the messages shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "screens/msgbox/Information.h"
#include "tests/support/Dossiers.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"
#include "tests/support/TempDir.h"

namespace coursestest {

namespace fs = std::filesystem;

using testsupport::TempDir;
using testsupport::Write;

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string& path, const base::Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A course file from a description (tools/mkcourse/README.md) into `folder`/cours.zq.
inline void WriteCourse(const std::string& folder, const std::string& description) {
  WriteBytes(folder + "/cours.zq", mkcourse::Encode(mkcourse::LireDescription(description)));
}

// A small course of the folder's language, level and number with the given short title.
// Folder names of unknown languages give a course of no language.
inline std::string Description(const std::string& name, const std::string& title, const std::string& extra = {}) {
  std::string language = GetIndexLangue(name.substr(0, 3)) > 0 ? "language " + name.substr(0, 3) + "\n" : "";
  return language + "level " + name.substr(3, 1) + "\nnumber " +
         std::to_string(std::stoi(name.substr(4))) + "\nshort-title " + title + "\nlong-title The course " + title +
         "\n" + extra + "question Hello?\n  answer 2\n    locution Hello.\n";
}

inline void MakeCourse(const std::string& root, const std::string& name, const std::string& title = "Title") {
  WriteCourse(root + name, Description(name, title));
}

// Waits on this clock pass at once; each wait may run an action first (a file that appears
// while the program waits for it).
class InstantClock final : public base::Clock {
 public:
  int64_t NowMs() const override { return now_; }
  std::time_t WallTime() const override { return 1700000000 + now_ / 1000; }
  void SleepMs(int64_t ms) override {
    ++sleeps_;
    now_ += ms;
    if (onSleep_) onSleep_(sleeps_);
  }
  int sleeps() const { return sleeps_; }
  void OnSleep(std::function<void(int)> f) { onSleep_ = std::move(f); }

 private:
  int64_t now_ = 0;
  int sleeps_ = 0;
  std::function<void(int)> onSleep_;
};

// The English interface texts of the program and a recorder of every message box.
class Messages {
 public:
  Messages() {
    static LanguageModule lib = LanguageLibrary::Load(testsupport::DossierBin() + "/ANG45.LAN");
    InitialiserTextesCode("ANG", lib);
    InstallerBoitesMessages();
    SetRepondeurMessages([this](const MessageMontre& m) {
      shown.push_back(m);
      return 1;
    });
  }
  ~Messages() {
    SetRepondeurMessages(nullptr);
    SetMessageSink(nullptr);
    InitialiserTextesCode("ANG", nullptr);
  }
  std::vector<MessageMontre> shown;
};

}  // namespace coursestest
