/*
 * Tests the helpers that depend on the machine: drive kinds, message pumping, waits for wave
 * devices, text and RTF clean-up, and language support. The outside world is replaced through
 * process-wide settings: Hooks installs functions and flags, ClockGuard a clock, and FakeQueue a
 * message queue that records what is done with each message. Since these settings are shared, the
 * guards restore them when the test ends. Pure functions are run through tables of cases instead.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "tests/coursedata/files/TempTree.h"

namespace {

// Installs hooks for one test and restores the defaults afterwards.
struct Hooks {
  // Changes to h take effect through Install, so a test that alters a field calls Install again.
  SystemHooks h;
  ~Hooks() { SetSystemHooks(SystemHooks{}); }
  void Install() { SetSystemHooks(h); }
};

// A clock whose sleeps move time at once, so waits finish without real time passing.
class AutoClock : public base::Clock {
 public:
  int64_t NowMs() const override { return now; }
  std::time_t WallTime() const override { return 0; }
  void SleepMs(int64_t ms) override { now += ms; }
  int64_t now = 1000;
};

// The clock is a member, so it outlives its registration: the destructor unregisters it before the
// member is destroyed.
struct ClockGuard {
  AutoClock clock;
  ClockGuard() { base::SetClock(&clock); }
  ~ClockGuard() { base::SetClock(nullptr); }
};

struct FakeQueue : MessageQueueHook {
  std::deque<QueuedMessage> queue;
  std::vector<QueuedMessage> dispatched, reposted;
  bool TakeNext(QueuedMessage& m) override {
    if (queue.empty()) return false;
    m = queue.front();
    queue.pop_front();
    return true;
  }
  void Repost(const QueuedMessage& m) override { reposted.push_back(m); }
  void Dispatch(const QueuedMessage& m) override { dispatched.push_back(m); }
  unsigned repaint = 0;
  // Zero stands for no repaint message, so by default nothing counts as one.
  bool IsRepaint(const QueuedMessage& m) const override { return repaint && m.message == repaint; }
};

std::vector<unsigned> Numbers(const std::vector<QueuedMessage>& v) {
  std::vector<unsigned> out;
  for (auto& m : v) out.push_back(m.message);
  return out;
}

}  // namespace

TEST(SystemUtils, DriveKindOfAMount) {
  // The file system's name decides first: a CD or network type wins whatever the other two values
  // are. Then a removable drive is a floppy at letter A or B, in either case, and removable
  // otherwise. Without a file system name the kind is unknown, even at C.
  struct Case {
    const char* fs;
    bool removable;
    char letter;
    int kind;
  } cases[] = {
      {"iso9660", true, 'E', kLecteurCdRom}, {"udf", false, 0, kLecteurCdRom},    {"nfs", false, 0, kLecteurReseau},
      {"nfs4", false, 0, kLecteurReseau},    {"cifs", false, 0, kLecteurReseau},  {"smb3", false, 'Z', kLecteurReseau},
      {"fuse.sshfs", false, 0, kLecteurReseau}, {"ext4", false, 'C', kLecteurFixe}, {"tmpfs", false, 0, kLecteurFixe},
      {"ramfs", false, 0, kLecteurFixe},     {"overlay", false, 0, kLecteurFixe}, {"vfat", true, 'A', kLecteurDisquette},
      {"vfat", true, 'b', kLecteurDisquette}, {"vfat", true, 'E', kLecteurAmovible}, {"exfat", true, 0, kLecteurAmovible},
      {"", false, 'C', kLecteurInconnu},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeLecteurDeMontage(c.fs, c.removable, c.letter), c.kind) << c.fs;
}

TEST(SystemUtils, GetTypeLecteur) {
  // Starts at a nonzero value so that the check below proves it is set to 0 for a network path.
  uint64_t free = 77;
  EXPECT_EQ(GetTypeLecteur("\\\\server\\share", &free), kLecteurReseau);
  EXPECT_EQ(free, 0u);
  EXPECT_EQ(GetTypeLecteur("1:\\x", &free), kLecteurInconnu);
  TempTree t;
  // The folder does not exist, so kind and free space have to come from a folder above it.
  int kind = GetTypeLecteur(t / "not\\yet", &free);
  EXPECT_NE(kind, kLecteurInconnu);
  EXPECT_GT(free, 0u);
}

// The kind comes from the mount that holds the folder: the deepest one, the last at one point;
// mount points are written with the table's escapes.
TEST(SystemUtils, GetTypeLecteurFollowsTheMountTable) {
  TempTree t;
  // The temporary folder may itself be reached through a link, while the table is matched against
  // resolved paths.
  const std::string racine = fs::canonical(t.root).string();
  t.Write("share/ANG10001/cours.zq", "x");
  t.Write("disque dur/a", "x");
  t.Write("cd/a", "x");
  // The share and sh entries test that a mount point matches whole names only: shared starts with
  // both but belongs to the root mount. The folder cd is mounted twice and the later iso9660 line
  // wins. In the table, \040 stands for the blank in the folder's name.
  const std::string table = t.Write("mountinfo",
      "1 0 254:0 / / rw - ext4 /dev/vda rw\n"
      "2 1 0:40 / " + racine + "/share rw - nfs4 ecole:/cours rw\n"
      "3 1 0:41 / " + racine + "/disque\\040dur rw - cifs //ecole/c rw\n"
      "4 1 0:42 / " + racine + "/cd rw - cifs //ecole/d rw\n"
      "5 1 0:43 / " + racine + "/cd rw - iso9660 /dev/sr9 ro\n"
      "6 1 0:44 / " + racine + "/sh rw - nfs ecole:/autre rw\n");
  ::setenv("VLS_MOUNT_TABLE", table.c_str(), 1);
  struct Case {
    std::string dossier;
    int kind;
  } cases[] = {
      {t / "share/ANG10001", kLecteurReseau}, {t / "share/absent/plus", kLecteurReseau},
      {t / "disque dur", kLecteurReseau},      {t / "cd/a", kLecteurCdRom},
      {t / "shared", kLecteurFixe},             {t / "mountinfo", kLecteurFixe},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTypeLecteur(c.dossier), c.kind) << c.dossier;
  ::setenv("VLS_MOUNT_TABLE", (t / "absent").c_str(), 1);
  // With a table that cannot be read the kind is unknown, not fixed.
  EXPECT_EQ(GetTypeLecteur(t / "share"), kLecteurInconnu);
  ::unsetenv("VLS_MOUNT_TABLE");
  EXPECT_NE(GetTypeLecteur(t / "share"), kLecteurReseau);
}

TEST(SystemUtils, MnemonicRemoval) {
  // A bracketed mnemonic goes as a whole only if it holds a single letter: (&S) vanishes, while
  // (&1) and (&Sx) lose just the ampersand. A doubled ampersand becomes one. The code page tells
  // which bytes start a two-byte character, so that such a character is removed or kept whole.
  struct Case {
    std::string in;
    int langue;
    unsigned cp;
    std::string out;
  } cases[] = {
      {"&File", 14, 1252, "File"},
      {"Save (&S)", 14, 1252, "Save "},
      {"(note)", 14, 1252, "(note)"},
      {"A&&B", 14, 1252, "A&B"},
      {"end&", 14, 1252, "end"},
      {"(&1)", 14, 1252, "(1)"},
      {"(&Sx)", 14, 1252, "(Sx)"},
      {"&File", 9, 936, "File"},
      // Chinese without Latin letters loses the mnemonic letter too; a trail byte 'A' is no letter.
      {"\xce\xc4\xbc\xfe(&F)", 9, 936, "\xce\xc4\xbc\xfe"},
      {"\xb0\x41&\xb0\x42", 9, 936, "\xb0\x41"},
      {"\xb0\x41&\xb0\x42", 14, 936, "\xb0\x41\xb0\x42"},
      {"\x83\x46&x", 24, 932, "\x83\x46x"},
  };
  for (const Case& c : cases) EXPECT_EQ(RetirerMnemonique(c.in, c.langue, c.cp), c.out) << c.in;
}

TEST(SystemUtils, TextHelpersOnLanguageTexts) {
  InitialiserTextesCode("ANG", LanguageLibrary::FromBytes(LanguageLibrary::Build({{100, u"&Open"}})));
  EXPECT_EQ(RetirerMnemoniqueTexte(100), "Open");
  EXPECT_EQ(AjouterPointsTexte(100), "&Open ...");
  EXPECT_EQ(RetirerMnemonique("Save (&S)"), "Save ");
  InitialiserTextesCode("ANG", nullptr);
  EXPECT_EQ(AjouterPoints("Print"), "Print ...");
}

TEST(SystemUtils, RtfRescaling) {
  // Numbers are multiplied by 96 and divided by the dpi: 24 at 120 dpi is 19.2 and becomes 19, and
  // 720 becomes 576. Negative values, numbers too large to hold, and longer words that only begin
  // like a known one stay as they are. After a doubled backslash, fs24 is plain text.
  struct Case {
    std::string in;
    int dpi;
    std::string out;
  } cases[] = {
      {"\\fs24 ", 120, "\\fs19 "},
      {"\\li-360 ", 120, "\\li-360 "},
      {"\\tx720\\li0 x", 120, "\\tx576\\li0 x"},
      {"{\\fs24\\li1440 \\tx100}", 120, "{\\fs19\\li1152 \\tx80}"},
      {"\\fs24 ", 96, "\\fs24 "},
      {"\\fs24 ", 48, "\\fs48 "},
      {"\\fs9 ", 8, "\\fs108 "},
      {"\\\\fs24 ", 120, "\\\\fs24 "},
      {"\\fsx24", 120, "\\fsx24"},
      {"\\lin360 ", 120, "\\lin360 "},
      {"\\fs99999999999 ", 120, "\\fs99999999999 "},
      {"\\fs", 120, "\\fs"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(c.in.begin(), c.in.end());
    // The spare bytes leave room for numbers that grow, as when 9 at 8 dpi becomes 108.
    buf.resize(c.in.size() + 8);
    size_t n = RedimensionnerRtf(buf.data(), c.in.size(), buf.size(), c.dpi);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), c.out) << c.in << " @" << c.dpi;
  }
  // No room: the number stays.
  std::string tight = "\\fs9 ";
  std::vector<uint8_t> buf(tight.begin(), tight.end());
  // Writing 108 would need two more bytes than the buffer has, so text and length are unchanged.
  EXPECT_EQ(RedimensionnerRtf(buf.data(), buf.size(), buf.size(), 8), buf.size());
  EXPECT_EQ(std::string(buf.begin(), buf.end()), tight);
}

TEST(SystemUtils, RtfCallbackRescalesAcrossReads) {
  TempTree t;
  std::string rtf = "{\\rtf1\\fs24 Hello \\li1440 world\\tx720\\tx1440\\fs20 \\\\fs30 end\\fs36}";
  std::string path = t.Write("doc.rtf", rtf);
  // The three values make the numbers shrink, grow and stay the same; at 72 dpi, 24 becomes 32, so
  // a read can yield more text than it took from the file.
  for (int dpi : {120, 72, 96}) {
    Hooks hooks;
    hooks.h.pointsParPouceVertical = dpi;
    hooks.Install();
    std::vector<uint8_t> whole(rtf.begin(), rtf.end());
    whole.resize(rtf.size() * 2);
    size_t expectedSize = RedimensionnerRtf(whole.data(), rtf.size(), whole.size(), dpi);
    std::string expected(whole.begin(), whole.begin() + expectedSize);
    // Buffers hold a whole control word, as the rich-text reader's do (thousands of bytes).
    for (long chunk : {32L, 47L, 61L, 4096L}) {
      // Opened again for each buffer size so that reading starts at the top. Joined together, the
      // pieces must equal the text converted in one go, wherever the buffer ends fall.
      base::File f(path, base::File::modeRead);
      std::string got;
      std::vector<uint8_t> buf(static_cast<size_t>(chunk));
      // The limit turns a callback that keeps reporting data into a failed comparison instead of
      // an endless loop.
      for (int guard = 0; guard < 10000; ++guard) {
        long lu = -1;
        EXPECT_EQ(LireRtfCallback(f, buf.data(), chunk, &lu), 0);
        if (lu <= 0) break;
        got.append(buf.begin(), buf.begin() + lu);
      }
      EXPECT_EQ(got, expected) << "dpi " << dpi << " chunk " << chunk;
    }
  }
}

TEST(SystemUtils, WaveWaitWithoutTheFlagAnswersAtOnce) {
  Hooks hooks;
  std::string trace;
  int asked = 0;
  hooks.h.trace = [&](const std::string& s) { trace += s; };
  // Counts the call and then answers false; the count must stay 0, because without the flag the
  // device is not asked at all.
  hooks.h.formatWaveDisponible = [&](bool, int, int) { return ++asked, false; };
  hooks.Install();
  EXPECT_TRUE(AttendreWaveOut(500, 22050, 2));
  EXPECT_TRUE(AttendreWaveIn(500, 22050, 2));
  EXPECT_EQ(trace, "");
  EXPECT_EQ(asked, 0);
}

TEST(SystemUtils, WaveWaitRetriesUntilTheTimeOut) {
  ClockGuard clock;
  Hooks hooks;
  std::string trace;
  std::vector<std::tuple<bool, int, int>> queries;
  int accept = 1000;
  hooks.h.trace = [&](const std::string& s) { trace += s; };
  // Refuses until the accept-th query, counted since the list was last cleared.
  hooks.h.formatWaveDisponible = [&](bool in, int rate, int bps) {
    queries.emplace_back(in, rate, bps);
    return int(queries.size()) >= accept;
  };
  hooks.h.attendreWaveOut = true;
  hooks.h.attendreWaveIn = true;
  hooks.Install();
  EXPECT_FALSE(AttendreWaveOut(250, 22050, 2));
  // Each refused query writes the time left and is followed by a pause of at most 100 ms, so 250
  // gives four queries, the last one at 0.
  EXPECT_EQ(trace, "AttenteWavOut: (250)(150)(50)(0) => failed !\n");
  EXPECT_EQ(queries.front(), std::make_tuple(false, 22050, 2));
  trace.clear();
  queries.clear();
  accept = 3;
  EXPECT_TRUE(AttendreWaveIn(500, 11025, 1));
  // The third query succeeds, so only the two refused ones leave a number.
  EXPECT_EQ(trace, "AttenteWavIn: (500)(400) => OK!\n");
  EXPECT_EQ(queries.back(), std::make_tuple(true, 11025, 1));
}

TEST(SystemUtils, MessagePumping) {
  FakeQueue q;
  Hooks hooks;
  hooks.h.messages = &q;
  hooks.Install();
  q.repaint = 500;
  // Each pair is a window and a message number, and window 7 is the one that waits. Its messages 1
  // and 3 are held back, those of window 8 are dispatched, and the quit message ends the loop with
  // 4 still in the queue.
  q.queue = {{7, 1}, {8, 2}, {8, kWmTimer}, {7, kWmTimer}, {7, 500}, {7, 3}, {0, kWmQuit}, {8, 4}};
  TraiterMessages(7);
  // The waiting window's tick is dropped, not held: it comes again by itself; its repaint request
  // is handled at once.
  EXPECT_EQ(Numbers(q.dispatched), (std::vector<unsigned>{2, kWmTimer, 500}));
  // The quit message is put back first, then the held ones in their old order.
  EXPECT_EQ(Numbers(q.reposted), (std::vector<unsigned>{kWmQuit, 1, 3}));
  EXPECT_EQ(q.queue.size(), 1u);

  q = FakeQueue();
  // One call handles a limited number of messages, 11 of these 20, so a busy queue cannot keep the
  // caller for ever.
  for (unsigned i = 0; i < 20; ++i) q.queue.push_back({1, 100 + i});
  TraiterMessages(99);
  EXPECT_EQ(q.dispatched.size(), 11u);
  EXPECT_EQ(q.queue.size(), 9u);
}

TEST(SystemUtils, AttendreMsDropsTimerMessages) {
  ClockGuard clock;
  FakeQueue q;
  Hooks hooks;
  hooks.h.messages = &q;
  hooks.Install();
  q.queue = {{1, kWmTimer}, {1, 5}, {1, kWmTimer}, {1, 6}};
  AttendreMs(30);
  EXPECT_EQ(Numbers(q.dispatched), (std::vector<unsigned>{5, 6}));
  // The clock starts at 1000, so the 30 ms must have passed in full even though the queue was soon
  // empty.
  EXPECT_GE(clock.clock.now, 1030);
  // A quit message cuts the wait short: it is put back for the outer loop, and message 9 is not
  // dispatched.
  q.queue = {{1, kWmQuit}, {1, 9}};
  q.dispatched.clear();
  AttendreMs(1000);
  EXPECT_EQ(Numbers(q.reposted), (std::vector<unsigned>{kWmQuit}));
  EXPECT_TRUE(q.dispatched.empty());
}

TEST(SystemUtils, LanguageSupport) {
  Hooks hooks;
  struct Case {
    bool dbcs, rtl;
    int langue;
    bool ok;
  } cases[] = {{true, false, 9, true},  {false, false, 9, false}, {false, true, 24, false}, {true, false, 25, true},
               {true, false, 2, false}, {true, true, 2, true},    {false, true, 20, true},   {false, false, 14, true},
               {false, false, 39, true}};
  for (const Case& c : cases) {
    hooks.h.dbcsActif = c.dbcs;
    hooks.h.supportDroiteAGauche = c.rtl;
    hooks.Install();
    EXPECT_EQ(IsLangueSupportee(c.langue), c.ok) << c.langue;
  }
}

TEST(SystemUtils, CompleterFinDBCS) {
  // A blank is added when the text ends in a lead byte with no trail byte. This takes a scan from
  // the start, since the last byte alone does not tell which of the two it is. Code page 1252 has
  // no lead bytes, so nothing is added there.
  struct Case {
    std::string in;
    unsigned cp;
    std::string out;
  } cases[] = {
      {"ab\x93", 932, "ab\x93 "},
      {"\x93\xfa", 932, "\x93\xfa"},  // the trail byte 0xFA looks like a lead byte
      {"\x93\xfa\x93", 932, "\x93\xfa\x93 "},
      {"abc", 932, "abc"},
      {"", 932, ""},
      {"ab\x93", 1252, "ab\x93"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    CompleterFinDBCS(s, c.cp);
    EXPECT_EQ(s, c.out);
  }
  Hooks hooks;
  hooks.h.dbcsActif = false;
  hooks.Install();
  std::string s = "ab\x93";
  CompleterFinDBCS(s, 932);
  EXPECT_EQ(s, "ab\x93");
  SetSystemHooks(SystemHooks{});
  // The next function takes no code page, so the language set here has to supply it.
  InitialiserTextesCode("JPN", nullptr);
  // The blank is written in place, so the array needs room for it and the closing zero.
  char buf[8] = "x\x93";
  CompleterFinDBCSChaine(buf);
  EXPECT_STREQ(buf, "x\x93 ");
  char empty[3] = "";
  CompleterFinDBCSChaine(empty);
  EXPECT_STREQ(empty, "");
  // The language is shared by the process, so it is changed back for the tests that follow.
  InitialiserTextesCode("ANG", nullptr);
}

TEST(SystemUtils, VideoDevices) {
  // Both lists start with an old entry to prove that they are emptied before being filled.
  std::vector<std::string> box = {"stale"}, names = {"stale"};
  ListerPilotesVideo(&box, &names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "ActiveMovie");
  Hooks hooks;
  hooks.h.pilotesVideo = [] {
    return std::vector<PiloteVideo>{{"ActiveMovie Window", "mpegvideo"}, {"MPEG Video", "MPEGVIDEO2"}};
  };
  hooks.Install();
  ListerPilotesVideo(&box, &names);
  EXPECT_EQ(box, (std::vector<std::string>{"ActiveMovie Window", "MPEG Video"}));
  // The first device is listed here as ActiveMovie, not under its own mpegvideo, while MPEGVIDEO2
  // keeps its name. The box shows the descriptions unchanged.
  EXPECT_EQ(names, (std::vector<std::string>{"ActiveMovie", "MPEGVIDEO2"}));
  hooks.h.pilotesVideo = [] { return std::vector<PiloteVideo>{}; };
  hooks.Install();
  // Either list may be left out where the caller has no use for it, as the box is here; no devices
  // give an empty list.
  ListerPilotesVideo(nullptr, &names);
  EXPECT_TRUE(names.empty());
}

TEST(SystemUtils, LastErrorText) {
  // Set directly before the call, since a library call in between could change errno.
  errno = ENOENT;
  EXPECT_EQ(TexteDerniereErreur(), "No such file or directory");
  EXPECT_GT(EstimerVitesseProcesseur(), 0);
}
