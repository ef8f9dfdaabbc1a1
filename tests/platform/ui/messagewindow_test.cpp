// The platform's message window under a real X server (Xvfb): it shows, and answers, while
// another thread of the program works the heap without pause, as the recogniser's loading thread
// does during start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageWindow.h"

namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Sortie(const std::string& commande) {
  std::string r;
  if (FILE* f = ::popen(commande.c_str(), "r")) {
    char tampon[4096];
    size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) r.append(tampon, n);
    ::pclose(f);
  }
  return r;
}

// An X server of its own: Xvfb picks a free display and says which.
class Serveur {
 public:
  bool Demarrer(const char* ecran = "800x600x24") {
    int tube[2];
    if (::pipe(tube) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(tube[0]);
      const std::string fd = std::to_string(tube[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", ecran, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(tube[1]);
    std::string n;
    char c;
    while (::read(tube[0], &c, 1) == 1 && c != '\n') n += c;
    ::close(tube[0]);
    if (n.empty()) return false;
    affichage_ = ":" + n;
    return true;
  }
  ~Serveur() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Affichage() const { return affichage_; }

 private:
  pid_t pid_ = -1;
  std::string affichage_;
};

// The window titled `titre` on `affichage`, as xwininfo names it; empty when there is none.
std::string Fenetre(const std::string& affichage, const std::string& titre) {
  const std::string arbre = Sortie("DISPLAY=" + affichage + " xwininfo -root -tree 2>/dev/null");
  const std::string cle = "\"" + titre + "\":";
  size_t p = arbre.find(cle);
  if (p == std::string::npos) return {};
  size_t debut = arbre.rfind('\n', p);
  debut = debut == std::string::npos ? 0 : debut + 1;
  const std::string ligne = arbre.substr(debut, p - debut);
  const size_t x = ligne.find("0x");
  return x == std::string::npos ? std::string() : ligne.substr(x, ligne.find(' ', x) - x);
}

// `sig` to every process this one started but the X server (the message window's program, or a
// copy of this process stuck in a fork).
void SignalerEnfants(int sig) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string pid, nom, etat;
    long ppid = 0;
    if (stat >> pid >> nom >> etat >> ppid && ppid == ::getpid() && nom != "(Xvfb)") ::kill(std::stol(pid), sig);
  }
}

// The window titled `titre` once it shows; empty after a minute without it, the window's program
// then ended so that the call under test comes back.
std::string AttendreFenetre(const std::string& affichage, const std::string& titre) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string id;
  while (id.empty() && std::chrono::steady_clock::now() < limite) {
    id = Fenetre(affichage, titre);
    if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (id.empty()) SignalerEnfants(SIGKILL);
  return id;
}

}  // namespace

// Each case on an X server of its own, the window's program found among the build's programs.
class MessageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("xwininfo") || !Have("xdotool")) GTEST_SKIP() << "Xvfb, xwininfo or xdotool missing";
    const char* bin = std::getenv("VLS_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    ::setenv("VLS_PROGRAM_DIR", bin, 1);
    ::unsetenv("VLS_HEADLESS");
    ::unsetenv("SDL_VIDEODRIVER");  // the tests' driver draws nowhere: this box is for the X server
    ASSERT_TRUE(x.Demarrer());
    ::setenv("DISPLAY", x.Affichage().c_str(), 1);
  }
  Serveur x;
};

TEST_F(MessageWindow, ShowsAndAnswersWhileAnotherThreadWorksTheHeap) {

  std::atomic<bool> fin{false};
  std::thread tas([&] {
    while (!fin) {
      std::vector<std::unique_ptr<char[]>> blocs;
      for (int i = 0; i < 64; ++i) blocs.emplace_back(new char[size_t(32 + i * 24)]);
    }
  });
  const std::string titre = "Message window test " + std::to_string(::getpid());
  std::atomic<bool> vue{false};
  std::thread reponse([&] {
    const std::string id = AttendreFenetre(x.Affichage(), titre);
    if (id.empty()) return;
    vue = true;
    // Escape answers Cancel; the box may take the key only once it is mapped and drawn.
    for (int i = 0; i < 100 && !fin; ++i) {
      std::system(("DISPLAY=" + x.Affichage() + " xdotool key --window " + id + " Escape >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (Fenetre(x.Affichage(), titre).empty()) break;
    }
  });
  const int r = ui::ShowMessageWindow(titre, "A text to answer.", ui::MB_OKCANCEL);
  fin = true;
  reponse.join();
  tas.join();
  EXPECT_TRUE(vue) << "the message window never showed";
  EXPECT_EQ(r, ui::IDCANCEL);
}

// With no window manager nobody gives the box the keyboard: it takes it itself, so Return
// answers it wherever the pointer is. And a text with a long path is broken into lines that
// keep the box on the screen (800 x 600 here), the path cut after a separator.
TEST_F(MessageWindow, TakesTheKeyboardAndFitsTheScreenWithNoWindowManager) {
  std::system(("DISPLAY=" + x.Affichage() + " xdotool mousemove 799 599 >/dev/null 2>&1").c_str());
  const std::string textes[] = {"A short text.",
                                "The following file cannot be found:/srv/school/network/programs/languages/"
                                "Velisandro/an/installation/folder/far/below/the/root/of/the/disc/VLS.EXE"};
  for (const std::string& texte : textes) {
    const std::string titre = "Message window keys " + std::to_string(::getpid()) + " " + std::to_string(texte.size());
    std::atomic<bool> fin{false};
    int largeur = -1;
    std::thread reponse([&] {
      const std::string id = AttendreFenetre(x.Affichage(), titre);
      if (id.empty()) return;
      const std::string geometrie = Sortie("DISPLAY=" + x.Affichage() + " xwininfo -id " + id);
      if (const size_t p = geometrie.find("Width: "); p != std::string::npos) largeur = std::atoi(geometrie.c_str() + p + 7);
      // To the window that has the focus, as a keyboard types: not sent to the box by name.
      for (int i = 0; i < 50 && !fin; ++i) {
        std::system(("DISPLAY=" + x.Affichage() + " xdotool key Return >/dev/null 2>&1").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Fenetre(x.Affichage(), titre).empty()) break;
      }
      if (!Fenetre(x.Affichage(), titre).empty()) SignalerEnfants(SIGKILL);
    });
    const int r = ui::ShowMessageWindow(titre, texte, ui::MB_OKCANCEL);
    fin = true;
    reponse.join();
    EXPECT_EQ(r, ui::IDOK) << "Return never reached the box: " << texte;
    EXPECT_GT(largeur, 0) << texte;
    EXPECT_LE(largeur, 800) << "wider than the screen: " << texte;
  }
}

// An 8-bit screen gives the box's own drawing no surface: the text is still shown, to be read and
// answered.
TEST_F(MessageWindow, IsReadOnAnEightBitScreen) {
  if (!Have("import") || !Have("identify")) GTEST_SKIP() << "ImageMagick missing";
  Serveur huit;
  ASSERT_TRUE(huit.Demarrer("800x600x8"));
  ::setenv("DISPLAY", huit.Affichage().c_str(), 1);
  const std::string titre = "Message window 8 bits " + std::to_string(::getpid());
  int couleurs = -1;
  std::thread reponse([&] {
    const std::string id = AttendreFenetre(huit.Affichage(), titre);
    if (id.empty()) return;
    for (int i = 0; i < 50 && couleurs < 2; ++i) {
      couleurs = std::atoi(Sortie("DISPLAY=" + huit.Affichage() + " import -window " + id +
                                  " png:- 2>/dev/null | identify -format %k - 2>/dev/null").c_str());
      if (couleurs < 2) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (int i = 0; i < 50 && !Fenetre(huit.Affichage(), titre).empty(); ++i) {
      std::system(("DISPLAY=" + huit.Affichage() + " xdotool key --window " + id + " Return >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!Fenetre(huit.Affichage(), titre).empty()) SignalerEnfants(SIGKILL);
  });
  const int r = ui::ShowMessageWindow(titre, "This screen has too few colours.", ui::MB_OK);
  reponse.join();
  ::setenv("DISPLAY", x.Affichage().c_str(), 1);
  EXPECT_EQ(r, ui::IDOK);
  EXPECT_GE(couleurs, 2) << "the box is blank";
}

// The lines of a message at 10 pixels a character, 200 pixels wide.
TEST(MessageWindowText, BreaksBetweenWordsThenInsideAPathAfterASeparator) {
  const auto mesure = [](const std::u16string& s) { return int(s.size()) * 10; };
  const struct {
    const char16_t* text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"One short line.", {u"One short line."}},
      {u"The words of this text go on past one line", {u"The words of this", u"text go on past one", u"line"}},
      {u"Two\nparagraphs\r\n\nand a blank one", {u"Two", u"paragraphs", u"", u"and a blank one"}},
      {u"Found:/srv/school/programs/Velisandro/VLS.EXE", {u"Found:/srv/school/", u"programs/Velisandro/", u"VLS.EXE"}},
      {u"abcdefghijklmnopqrstuvwxyz", {u"abcdefghijklmnopqrst", u"uvwxyz"}},
      // A letter and the accent after it stay together.
      {u"abcdefghijklmnopqrs\u0065\u0301xyz", {u"abcdefghijklmnopqrs", u"\u0065\u0301xyz"}},
      {u"Ends with a line end\n", {u"Ends with a line end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::WrapMessage(c.text, 200, mesure), c.lines);
}

// A program ending the session's processes (SIGTERM to the group) ends the window's program; the
// call comes back as if the window had been closed.
TEST_F(MessageWindow, EndedFromOutsideCountsAsClosed) {
  const std::string titre = "Message window end " + std::to_string(::getpid());
  std::thread fin([&] {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Fenetre(x.Affichage(), titre).empty() && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SignalerEnfants(SIGTERM);
  });
  const int r = ui::ShowMessageWindow(titre, "A text nobody answers.", ui::MB_OKCANCEL);
  fin.join();
  EXPECT_EQ(r, ui::IDCANCEL);
}

// A window program that could show no window (status 3) is started once more, and only once: a
// stand-in program counts its starts and fails the first `fails` of them.
TEST(MessageWindowProgram, AWindowThatCouldNotBeShownIsTriedOnceMore) {
  const auto dir = std::filesystem::temp_directory_path() / ("vls_message_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::unsetenv("VLS_HEADLESS");
  ::setenv("VLS_PROGRAM_DIR", (dir.string() + "/").c_str(), 1);
  const struct {
    int fails;
    int result, starts;
  } cases[] = {{0, ui::IDCANCEL, 1}, {1, ui::IDCANCEL, 2}, {5, -1, 2}};
  for (const auto& c : cases) {
    const auto count = dir / "starts";
    std::filesystem::remove(count);
    {
      std::ofstream p(dir / "vls-message");
      p << "#!/bin/sh\necho x >> '" << count.string() << "'\n"
        << "[ $(wc -l < '" << count.string() << "') -le " << c.fails << " ] && exit 3\nexit 2\n";
    }
    std::filesystem::permissions(dir / "vls-message", std::filesystem::perms::owner_all);
    EXPECT_EQ(ui::ShowMessageWindow("Title", "Text", ui::MB_OKCANCEL), c.result) << c.fails << " failures";
    std::ifstream in(count);
    int starts = 0;
    for (std::string line; std::getline(in, line);) ++starts;
    EXPECT_EQ(starts, c.starts) << c.fails << " failures";
  }
  ::unsetenv("VLS_PROGRAM_DIR");
  std::filesystem::remove_all(dir);
}
