/*
 * Gives the shell its start-up services: recognising course, installation and removable folders,
 * linking the busy waits to the display's queue, clearing leftover history folders, playing beeps
 * and choosing a screen set. InstallerCrochetsSysteme creates the hidden window through which
 * ExecuterSurInterface passes work from other threads; without that window the work runs on the
 * calling thread. The queue adapter is owned here and the hooks hold only a plain pointer to it,
 * so its lifetime is tied to the order in which hooks are replaced.
 */
#include "shell/app/Demarrage.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/files/Listing.h"
#include "platform/base/Path.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Display.h"
#include "platform/ui/Window.h"
#include "screens/draw/JeuEcrans.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BufferView.h"
#include "shell/cmdline/KestumelCommandLineInfo.h"
#include "shell/cmdline/Trace.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"

namespace {

// An empty folder stays empty, so names added to it remain relative; a lone "/" would point them
// at the root.
std::string AvecSeparateurFinal(std::string d) {
  if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
  return d;
}

// The display's queue as the busy waits see it.
class FileMessagesBureau : public MessageQueueHook {
 public:
  explicit FileMessagesBureau(ui::Desktop& d) : m_bureau(d) {}
  const ui::Desktop& Bureau() const { return m_bureau; }
  bool TakeNext(QueuedMessage& q) override {
    // Other threads are told that the queue is empty, so only the interface thread takes messages
    // out of it.
    if (!m_bureau.IsUiThread()) return false;
    ui::MSG m;
    if (!m_bureau.TakeMessage(m)) return false;
    q = {uint32_t(m.hwnd), m.message, uintptr_t(m.wParam), intptr_t(m.lParam)};
    return true;
  }
  void Repost(const QueuedMessage& q) override {
    // Quit belongs to no window and carries its exit code in wParam, so it goes back through
    // PostQuit; any other message without a window is dropped.
    if (q.message == kWmQuit) m_bureau.PostQuit(int(q.wParam));
    else if (q.fenetre) m_bureau.Post(ui::Hwnd(q.fenetre), q.message, ui::WPARAM(q.wParam), ui::LPARAM(q.lParam));
  }
  void Dispatch(const QueuedMessage& q) override {
    if (!q.fenetre || !m_bureau.IsUiThread()) return;
    ui::MSG m{ui::Hwnd(q.fenetre), q.message, ui::WPARAM(q.wParam), ui::LPARAM(q.lParam), 0};
    m_bureau.DispatchMessage(m);
  }
  // A screen's refresh copies its back buffer to the window: a paint (a blinking light of the
  // recording panel drawn into the screen's buffer shows through it during a wait).
  bool IsRepaint(const QueuedMessage& q) const override { return q.message == WM_RAFRAICHIR; }

 private:
  ui::Desktop& m_bureau;
};

std::mutex g_mutexCrochets;
std::unique_ptr<FileMessagesBureau> g_file;

// A window of the interface thread that runs what other threads send it.
constexpr ui::UINT kMessageExecuter = ui::WM_USER + 0x3E0;
class Executeur : public ui::Window {
 protected:
  // The message carries the address of the sender's function object. It must therefore be sent and
  // waited for, not posted: a posted one could arrive after the object is gone.
  ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM w, ui::LPARAM l) override {
    if (message == kMessageExecuter) {
      (*reinterpret_cast<const std::function<void()>*>(l))();
      return 1;
    }
    return ui::Window::WindowProc(message, w, l);
  }
};

std::unique_ptr<Executeur> g_executeur;
std::atomic<ui::Hwnd> g_hExecuteur{0};

}  // namespace

// Only direct subfolders count: with "/c/configur.cfg" present, "/c/ang/cours.zq" gives true but
// "/c/x/ang/cours.zq" alone does not. A folder that cannot be listed gives false.
bool ContientCours(const std::string& dossier) {
  const std::string d = AvecSeparateurFinal(dossier);
  if (!base::FileExists(d + "configur.cfg")) return false;
  std::vector<files::Entry> entrees;
  if (!files::List(files::Real(d), "*", entrees)) return false;
  for (const files::Entry& e : entrees)
    if (e.kind == files::Kind::folder && e.name != "." && e.name != ".." && base::FileExists(d + e.name + "/cours.zq"))
      return true;
  return false;
}

bool IsDisqueInstallation(const std::string& dossier) {
  const std::string d = AvecSeparateurFinal(dossier);
  for (const char* nom : {"vls.exe", "data.z", "setup.exe"})
    if (!base::FileExists(d + nom)) return false;
  return true;
}

// The drive type decides first. Otherwise a folder under one of the usual mount places counts only
// when it is empty or not a folder; one with content gives false, and so does one whose content
// cannot be read.
bool IsSupportAmovible(const std::string& dossier) {
  const int type = GetTypeLecteur(dossier);
  if (type == kLecteurCdRom || type == kLecteurAmovible) return true;
  const std::string reel = files::Real(dossier);
  bool lieu = false;
  for (const char* racine : {"/media/", "/run/media/", "/mnt/", "/cdrom"})
    if (reel.compare(0, std::char_traits<char>::length(racine), racine) == 0) lieu = true;
  if (!lieu) return false;
  // A mount point without its medium is an empty folder, or no folder at all.
  std::error_code ec;
  if (!std::filesystem::is_directory(reel, ec)) return true;
  return std::filesystem::is_empty(reel, ec) && !ec;
}

SystemHooks CrochetsSysteme(ui::Desktop* bureau, const KestumelCommandLineInfo& ligne) {
  SystemHooks h;
  {
    std::lock_guard<std::mutex> lock(g_mutexCrochets);
    if (!bureau) g_file.reset();
    else if (!g_file || &g_file->Bureau() != bureau) g_file = std::make_unique<FileMessagesBureau>(*bureau);
    h.messages = g_file.get();
  }
  h.trace = [](const std::string& texte) { EcrireTraceTexte(texte); };
  h.pointsParPouceVertical = ui::ScreenDotsPerInch(!bureau);
  h.attendreWaveIn = ligne.m_bWaitIn != 0;
  h.attendreWaveOut = ligne.m_bWaitOut != 0;
  // The output is free once the program's own sound has ended; the recogniser opens the input
  // itself, so that one is always given.
  h.formatWaveDisponible = [](bool entree, int rate, int bytesPerSample) {
    return entree || CSoundPlayer::Global().IsSortieDisponible(rate, bytesPerSample);
  };
  // The text layer shapes right-to-left scripts (FriBidi) and converts the double-byte code pages.
  h.supportDroiteAGauche = true;
  h.dbcsActif = true;
  return h;
}

void InstallerCrochetsSysteme(ui::Desktop* bureau, const KestumelCommandLineInfo& ligne) {
  // The handle is cleared before the window goes, so a thread that reads it from now on runs its
  // function itself.
  g_hExecuteur = 0;
  g_executeur.reset();
  if (bureau) {
    g_executeur = std::make_unique<Executeur>();
    if (g_executeur->Create(nullptr, {0, 0, 0, 0}, 0, {}, false)) g_hExecuteur = g_executeur->GetSafeHwnd();
  }
  if (!bureau) {
    // The hooks are emptied before the adapter is destroyed, because they point to it.
    SetSystemHooks({});
    std::lock_guard<std::mutex> lock(g_mutexCrochets);
    g_file.reset();
    return;
  }
  SetSystemHooks(CrochetsSysteme(bureau, ligne));
}

// Removes the "history-PID" folders of processes that no longer exist and returns how many went.
// "history-4312" goes when no process 4312 runs; "history-" and "history-4312x" are left alone.
int SupprimerHistoriquesOrphelins(const std::string& dossierEtat) {
  int supprimes = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dossierEtat, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    if (nom.compare(0, 8, "history-") != 0 || nom.size() == 8) continue;
    char* reste = nullptr;
    const long pid = std::strtol(nom.c_str() + 8, &reste, 10);
    // Zero and negative numbers must not reach kill, where they name process groups. Signal 0
    // sends nothing and only tests existence; ESRCH alone proves that the process is gone.
    if (*reste || pid <= 0 || pid == long(::getpid())) continue;
    // Alive (or someone else's): kept.
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    // A separate error code, because the loop ends on ec: one folder that cannot be removed must
    // not stop the others.
    std::error_code e2;
    if (!it->is_directory(e2)) continue;
    if (std::filesystem::remove_all(it->path(), e2) != static_cast<std::uintmax_t>(-1) && !e2) ++supprimes;
  }
  return supprimes;
}

std::string FichierBip(unsigned icone) {
  switch (icone) {
    case 0x10: return "BIPSTOP.WAV";
    case 0x20: return "BIPQUEST.WAV";
    case 0x30: return "BIPEXCL.WAV";
    case 0x40: return "BIPINFO.WAV";
    // An empty name means no sound to the beep handler.
    default: return {};
  }
}

void InstallerBips(const std::string& dossierProgramme) {
  static std::unique_ptr<CSound> bip;
  if (dossierProgramme.empty()) {
    // The handler goes first, then the playing beep is stopped, and only then is it freed, so the
    // player is not left with a destroyed sound.
    SetBeepHandler(nullptr);
    if (bip && CSoundPlayer::Global().GetSonCourant() == bip.get()) CSoundPlayer::Global().Arreter();
    bip.reset();
    return;
  }
  const std::string dossier = AvecSeparateurFinal(dossierProgramme);
  SetBeepHandler([dossier](unsigned icone) {
    const std::string nom = FichierBip(icone);
    CSoundPlayer& lecteur = CSoundPlayer::Global();
    // A beep gives way to any other sound being played, but may cut off an earlier beep.
    if (nom.empty() || (lecteur.GetSonCourant() && lecteur.GetSonCourant() != bip.get())) return;
    const std::string chemin = base::ResolvePath(dossier + nom);
    if (!base::FileExists(chemin)) return;
    // Replacing bip below destroys the old sound, so the player must let go of it first.
    if (bip && lecteur.GetSonCourant() == bip.get()) lecteur.Arreter();
    auto son = std::make_unique<CSound>(chemin);
    if (!son->IsValide()) return;
    bip = std::move(son);
    bip->Jouer(false);
  });
}

void ExecuterSurInterface(const std::function<void()>& f) {
  ui::Desktop* d = ui::Desktop::Current();
  // Read once, so the handle tested is the one used even if the window is replaced meanwhile.
  const ui::Hwnd h = g_hExecuteur.load();
  if (!d || d->IsUiThread() || !h) {
    f();
    return;
  }
  d->Send(h, kMessageExecuter, 0, ui::LPARAM(&f));
}

bool ChoisirJeuEcrans(const ui::ScreenMode& ecran, BaseConfig& config, bool force640) {
  config.SetTailleEcran(ecran.width, ecran.height);
  config.SetProfondeurCouleur(ecran.depth);
  if (ecran.width < 640 || ecran.depth < 8) {
    MessageInfo(4781, msgbox::MB_OK, 1);
    return false;
  }
  struct Jeu {
    const char* nom;
    int largeurMin, profondeurMin, largeur, profondeur;
  };
  // Ordered from the best set to the plainest, since the first that fits and has its file wins. A
  // screen 1024 wide with depth 8 fails E10's minimum of 9 and starts at L10.
  static const Jeu kJeux[] = {{"E10", 1024, 9, 1024, 16}, {"L10", 1024, 8, 1024, 8},
                              {"E06", 640, 9, 640, 16},   {"L06", 640, 8, 640, 8}};
  const std::string dossier = config.GetDossierDonnees();
  for (const Jeu& j : kJeux) {
    if (ecran.width < j.largeurMin || ecran.depth < j.profondeurMin) continue;
    const int largeur = force640 ? 640 : j.largeur;
    // The skin of the set that will really be used must be there.
    std::string jeu = j.nom;
    // With force640 on a screen 1280 wide and 24 deep, E10 becomes E06: "E06ACC.ECE" is looked
    // for, and 640 by 480 with depth 16 is applied.
    if (largeur == 640) jeu = jeu.substr(0, 1) + "06";
    if (!base::FileExists(dossier + jeu + "ACC.ECE")) continue;
    AppliquerJeuEcrans(config, largeur, largeur < 1024 ? 480 : 768, j.profondeur);
    return true;
  }
  MessageInfo(12269, msgbox::MB_OK, 1);
  return false;
}
