/*
 * Checks where AfficherMessage sends a message and what it answers. An installed sink receives the
 * id, the style and the optional complement, and its return value goes back to the caller. Once a
 * null sink is set, the default one takes over and logs the text found in the language library.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "coursedata/base/MessageSink.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"

using namespace msgbox;

namespace {

struct Recorder : MessageSink {
  struct Call {
    unsigned id, style;
    std::optional<std::string> complement;
  };
  std::vector<Call> calls;
  // Differs from the IDOK of the default sink, so the returned value shows which sink answered.
  int answer = IDCANCEL;
  int Afficher(unsigned id, unsigned style, const std::optional<std::string>& c) override {
    calls.push_back({id, style, c});
    return answer;
  }
};

}  // namespace

TEST(MessageSink, InstalledSinkReceivesTheMessages) {
  Recorder r;
  SetMessageSink(&r);
  EXPECT_EQ(AfficherMessage(4802, MB_OK, std::string("/a/b")), IDCANCEL);
  EXPECT_EQ(AfficherMessage(4803, MB_YESNO | MB_ICONQUESTION), IDCANCEL);
  // The sink is installed by address and r is a local, so it is detached before the ASSERT below
  // can leave the test.
  SetMessageSink(nullptr);
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[0].id, 4802u);
  EXPECT_EQ(r.calls[0].complement, "/a/b");
  // MB_YESNO is 0x04 and MB_ICONQUESTION is 0x20; the style arrives as their plain combination.
  EXPECT_EQ(r.calls[1].style, 0x24u);
  EXPECT_FALSE(r.calls[1].complement);
  // The default is back.
  EXPECT_NE(dynamic_cast<StderrMessageSink*>(&GetMessageSink()), nullptr);
}

TEST(MessageSink, DefaultSinkLogsTheTextForTests) {
  namespace fs = std::filesystem;
  fs::path log = fs::temp_directory_path() / ("vls-msg-" + std::to_string(getpid()) + ".log");
  fs::remove(log);
  setenv("VLS_MESSAGE_LOG", log.c_str(), 1);
  InitialiserTextesCode("ANG", LanguageLibrary::FromBytes(LanguageLibrary::Build({{4802, u"No folder:"}})));
  EXPECT_EQ(AfficherMessage(4802, MB_OK, std::string("/x/y")), IDOK);
  EXPECT_EQ(AfficherMessage(4803, MB_ICONSTOP), IDOK);
  InitialiserTextesCode("ANG", nullptr);
  unsetenv("VLS_MESSAGE_LOG");
  std::ifstream in(log);
  std::stringstream all;
  all << in.rdbuf();
  // The style is logged in decimal, so MB_ICONSTOP reads 16. The library holds text 4802 only,
  // which is why 4803 shows a question mark.
  EXPECT_EQ(all.str(), "4802\t0\tNo folder: /x/y\n4803\t16\t?\n");
  fs::remove(log);
}
