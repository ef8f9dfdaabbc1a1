#include "shell/app/ScriptDriver.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "platform/asr/ScriptedTakes.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Display.h"
#include "platform/ui/TextField.h"
#include "screens/dialogs/Dialogue256.h"
#include "screens/fonts/Police.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/VueBase.h"
#include "shell/app/KestumelApp.h"
#include "shell/app/MainFrame.h"
#include "speech/reco/RecoAl.h"
#include "speech/sound/CSoundPlayer.h"

namespace {

const std::map<std::string, int>& Touches() {
  static const std::map<std::string, int> t = {
      {"Return", ui::VK_RETURN}, {"Escape", ui::VK_ESCAPE}, {"Tab", ui::VK_TAB},   {"F1", ui::VK_F1},
      {"Left", ui::VK_LEFT},     {"Right", ui::VK_RIGHT},   {"Up", ui::VK_UP},     {"Down", ui::VK_DOWN},
      {"Home", ui::VK_HOME},     {"End", ui::VK_END},       {"Back", ui::VK_BACK}, {"Delete", ui::VK_DELETE},
      {"PageUp", ui::VK_PRIOR},  {"PageDown", ui::VK_NEXT}, {"Space", ui::VK_SPACE},  {"Pause", ui::VK_PAUSE}};
  return t;
}

// Scripts read and type UTF-8; a text window holds its text in the code page of its font.
std::string TexteUtf8(const CFenTexte& f) { return base::ToUtf8(f.GetTexte().GetCodePage(), f.GetTexteComplet()); }

// The visible text window under `w` whose whole text is `texte` (UTF-8), front to back.
const CFenTexte* FenetreDeTexte(const ui::Window& w, const std::string& texte) {
  const auto& enfants = w.Children();
  for (auto it = enfants.rbegin(); it != enfants.rend(); ++it) {
    const ui::Window* c = *it;
    if (!c->IsWindowVisible()) continue;
    if (auto* f = dynamic_cast<const CFenTexte*>(c); f && TexteUtf8(*f) == texte) return f;
    if (const CFenTexte* t = FenetreDeTexte(*c, texte)) return t;
  }
  return nullptr;
}

// The text field with the focus under `w`, else its first visible one.
const ui::TextField* Champ(const ui::Window& w) {
  const ui::TextField* premier = nullptr;
  std::function<const ui::TextField*(const ui::Window&)> chercher = [&](const ui::Window& p) -> const ui::TextField* {
    for (const ui::Window* c : p.Children()) {
      if (!c->IsWindowVisible()) continue;
      if (auto* f = dynamic_cast<const ui::TextField*>(c)) {
        if (ui::Window::GetFocus() == f) return f;
        if (!premier) premier = f;
      }
      if (const ui::TextField* t = chercher(*c)) return t;
    }
    return nullptr;
  };
  const ui::TextField* focus = chercher(w);
  return focus ? focus : premier;
}

}  // namespace

std::vector<ui::InputEvent> FrappeTouche(const std::string& nom) {
  std::vector<ui::InputEvent> frappe;
  ui::InputEvent e;
  std::string texte;
  auto it = Touches().find(nom);
  if (it != Touches().end()) {
    e.vk = it->second;
    // The space bar types its blank as every printable key types its character.
    if (e.vk == ui::VK_SPACE) texte = " ";
  } else if (nom.size() == 1) {
    const unsigned char ch = static_cast<unsigned char>(nom[0]);
    e.vk = std::isalnum(ch) ? std::toupper(ch) : 0;
    texte = nom;
  } else {
    return frappe;
  }
  if (e.vk) {
    e.kind = ui::InputEvent::keyDown;
    frappe.push_back(e);
  }
  if (!texte.empty()) {
    ui::InputEvent t;
    t.kind = ui::InputEvent::text;
    t.utf8 = texte;
    frappe.push_back(t);
  }
  if (e.vk) {
    e.kind = ui::InputEvent::keyUp;
    frappe.push_back(e);
  }
  return frappe;
}

namespace {

bool Entier(const std::string& s, int& v) {
  char* fin = nullptr;
  const long n = std::strtol(s.c_str(), &fin, 10);
  if (s.empty() || *fin || n < -1000000 || n > 1000000) return false;
  v = int(n);
  return true;
}

// The visible text windows under `w`, front to back as the learner reads them: "[id] text".
void Textes(const ui::Window& w, int id, std::string& sortie) {
  for (const ui::Window* c : w.Children()) {
    if (!c->IsWindowVisible()) continue;
    if (auto* f = dynamic_cast<const CFenTexte*>(c); f && (id < 0 || int(f->GetDlgCtrlID()) == id)) {
      std::string t = TexteUtf8(*f);
      for (char& ch : t)
        if (ch == '\n' || ch == '\r') ch = ' ';
      sortie += " [" + std::to_string(f->GetDlgCtrlID()) + "] " + t;
    }
    Textes(*c, id, sortie);
  }
}

// The dialog in front, while one is open.
const ui::Dialog* DialogueDevant(ui::Desktop& d) {
  const ui::Dialog* devant = nullptr;
  for (const ui::Window* w : d.Root().Children())
    if (auto* dl = dynamic_cast<const ui::Dialog*>(w); dl && dl->IsWindowVisible()) devant = dl;
  return devant;
}

// A dialog control's text in UTF-8. The program's own dialogs draw their controls' texts in the
// code page of the dialog font (the interface language's); a text field knows its own code page;
// the kit's plain dialogs hold UTF-8 already.
std::string TexteControle(const ui::Dialog& d, const ui::Window& c) {
  if (auto* f = dynamic_cast<const ui::TextField*>(&c)) return f->GetTextUtf8();
  if (auto* f = dynamic_cast<const CFenTexte*>(&c)) return TexteUtf8(*f);
  if (!dynamic_cast<const CDialogue256*>(&d)) return c.GetWindowText();
  return base::ToUtf8(CodePageDuCharset(PoliceCorpsDialogue().GetCharset()), c.GetWindowText());
}

// Its visible controls with a text: "[id] text".
void TextesDialogue(const ui::Dialog& d, int id, std::string& sortie) {
  for (const ui::Window* c : d.Children()) {
    if (!c->IsWindowVisible() || (id >= 0 && int(c->GetDlgCtrlID()) != id)) continue;
    std::string t = TexteControle(d, *c);
    if (t.empty()) continue;
    for (char& ch : t)
      if (ch == '\n' || ch == '\r') ch = ' ';
    sortie += " [" + std::to_string(c->GetDlgCtrlID()) + "] " + t;
  }
}

}  // namespace

namespace {

bool ChronoDemande() {
  const char* v = std::getenv("VLS_TIMING");
  return v && *v && std::string(v) != "0";
}

// Milliseconds since the process started: its start time in clock ticks after boot, against the
// boot-time clock now (the kernel's tick is the resolution, 10 ms on most machines).
long long DepuisLeDebutDuProcessus() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t fin = stat.rfind(')');
  if (fin == std::string::npos) return -1;
  std::istringstream champs(stat.substr(fin + 2));
  std::string champ;
  // After the command's name, the start time is the 20th field (the 22nd of the line).
  for (int i = 0; i < 20 && champs >> champ; ++i) {
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  timespec ts{};
  if (champ.empty() || ticks <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return -1;
  const long long debut = std::stoll(champ) * 1000 / ticks;
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000 - debut;
}

}  // namespace

CScriptDriver::CScriptDriver(ui::Desktop& desktop, CKestumelApp& app)
    : m_desktop(desktop), m_app(app), m_bChrono(ChronoDemande()) {
  asr::UseScriptedTakes();
}

CScriptDriver::~CScriptDriver() { Publier(); }

void CScriptDriver::Sortie(const char* format, ...) {
  // A screen's texts make long lines: the line is as long as it needs.
  va_list args, copie;
  va_start(args, format);
  va_copy(copie, args);
  const int n = std::vsnprintf(nullptr, 0, format, copie);
  va_end(copie);
  std::string tampon(size_t(n > 0 ? n : 0) + 1, '\0');
  std::vsnprintf(tampon.data(), tampon.size(), format, args);
  va_end(args);
  tampon.pop_back();
  if (!m_bChrono) {
    std::fputs(tampon.c_str(), stdout);
    return;
  }
  m_sortie += tampon;
}

void CScriptDriver::Publier() {
  if (m_sortie.empty()) return;
  if (m_sortie.back() == '\n') m_sortie.pop_back();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_debut);
  std::printf("%s [%lld ms]\n", m_sortie.c_str(), (long long)ms.count());
  std::fflush(stdout);
  m_sortie.clear();
}

bool CScriptDriver::Charger(const std::string& chemin) {
  std::ifstream in(chemin);
  if (!in) {
    std::fprintf(stderr, "VLS: the script %s cannot be read\n", chemin.c_str());
    return false;
  }
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const size_t debut = l.find_first_not_of(" \t");
    if (debut == std::string::npos || l[debut] == '#') continue;
    m_lignes.push_back(l.substr(debut));
  }
  return true;
}

void CScriptDriver::Souris(ui::InputEvent::Kind kind, gfx::Point p, int bouton) {
  ui::InputEvent e;
  e.kind = kind;
  e.pos = p;
  e.button = bouton;
  m_desktop.InjectInput(e);
}

bool CScriptDriver::Point(const std::vector<std::string>& mots, size_t i, gfx::Point& p, std::string& erreur) const {
  const gfx::Size t = m_desktop.LogicalSize();
  if (mots.size() < i + 2 || !Entier(mots[i], p.x) || !Entier(mots[i + 1], p.y)) {
    erreur = "a place is two numbers";
    return false;
  }
  if (p.x < 0 || p.y < 0 || p.x >= t.cx || p.y >= t.cy) {
    erreur = "the place is outside the screen";
    return false;
  }
  return true;
}

std::string CScriptDriver::TextesAffiches(int id) const {
  std::string sortie;
  if (const ui::Dialog* d = m_desktop.ModalDepth() > 0 ? DialogueDevant(m_desktop) : nullptr)
    TextesDialogue(*d, id, sortie);
  else if (CVueBase* v = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetVueCourante() : nullptr)
    Textes(*v, id, sortie);
  return sortie;
}

void CScriptDriver::Echec(const std::string& ligne, const std::string& erreur) {
  Sortie("error %s: %s\n", ligne.c_str(), erreur.c_str());
  Publier();
  std::fflush(stdout);
  m_app.SetCodeSortie(1);
  m_nLigne = m_lignes.size();
  m_bQuitte = true;
  if (ui::Window* w = m_app.m_pMainWnd) w->PostMessage(ui::WM_CLOSE);
  else m_desktop.PostQuit(1);
}

// A line that waits for a state: nothing once it holds, else what the idle hook returns (the time
// of the next look, or 0 once a minute has gone by and the script has failed).
std::optional<int64_t> CScriptDriver::Attendre(bool atteint, const std::string& ligne, const char* erreur, int pas) {
  const int64_t maintenant = base::clock().NowMs();
  if (m_finAttente < 0) m_finAttente = maintenant + kAttenteTexteMs;
  if (atteint) {
    m_finAttente = -1;
    return std::nullopt;
  }
  if (maintenant < m_finAttente) return maintenant + pas;
  m_finAttente = -1;
  Echec(ligne, erreur);
  return 0;
}

int64_t CScriptDriver::Etape() {
  if (!m_bDemarre && m_desktop.ModalDepth() == 0) return -1;
  // Here the program is idle: the last command's time ends now.
  Publier();
  if (m_bChrono && !m_bDebutDit) {
    m_bDebutDit = true;
    std::printf("started [%lld ms]\n", DepuisLeDebutDuProcessus());
    std::fflush(stdout);
  }
  if (m_nLigne >= m_lignes.size()) {
    // A headless run has no learner to go on: the end of the script ends it.
    if (!m_bQuitte && ui::HeadlessRequested()) {
      m_bQuitte = true;
      if (ui::Window* w = m_app.m_pMainWnd) w->PostMessage(ui::WM_CLOSE);
      else m_desktop.PostQuit(0);
      return 0;
    }
    return -1;
  }
  const std::string& ligne = m_lignes[m_nLigne];
  if (m_finAttente < 0) m_debut = std::chrono::steady_clock::now();
  std::istringstream in(ligne);
  std::vector<std::string> mots;
  for (std::string w; in >> w;) mots.push_back(w);
  if (mots[0] == "closed") {
    // The dialog in front when the line starts; the line ends once it has gone.
    if (!m_dialogueAttendu) {
      const ui::Dialog* d = m_desktop.ModalDepth() > 0 ? DialogueDevant(m_desktop) : nullptr;
      if (!d) {
        Echec(ligne, "no dialog is open");
        return 0;
      }
      m_dialogueAttendu = d->GetSafeHwnd();
    }
    const ui::Window* w = ui::Window::FromHandle(m_dialogueAttendu);
    if (w && w->IsWindowVisible()) return base::clock().NowMs() + 20;
    m_dialogueAttendu = 0;
  }
  if (mots[0] == "until") {
    // The line ends once the screen (or the dialog in front) shows the text; a minute at most.
    std::string attendu;
    if (mots.size() >= 2) {
      const size_t debut = ligne.find(mots[1], ligne.find("until") + 5);
      const size_t fin = ligne.find_last_not_of(" \t\r");
      attendu = ligne.substr(debut, fin + 1 - debut);
    }
    if (attendu.empty()) {
      Echec(ligne, "until takes a text");
      return 0;
    }
    const bool affiche = TextesAffiches(-1).find(attendu) != std::string::npos;
    if (const std::optional<int64_t> r = Attendre(affiche, ligne, "the text did not show within a minute")) return *r;
  }
  if (mots[0] == "screen" && mots.size() == 2) {
    // "screen NAME" ends once the current screen is NAME.
    CVueBase* v = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetVueCourante() : nullptr;
    const bool venu = v && mots[1] == v->GetNomEcran();
    if (const std::optional<int64_t> r = Attendre(venu, ligne, "the screen did not come within a minute")) return *r;
  }
  if (mots[0] == "taken") {
    // The line ends once every take the script named has been taken and the recogniser is done
    // with it (heard or refused).
    const CRecoAl* reco = TheRecoAl();
    const bool enCours = asr::PeekScriptedTake().has_value() || (reco && reco->IsMoteurOccupe());
    // Looked at often: the line times the answer to a take.
    if (const std::optional<int64_t> r = Attendre(!enCours, ligne, "the takes were not all heard within a minute", 5))
      return *r;
    // Timed from the end of the last take, not from the line's start: the screen waits for its
    // next listening to take a file named before, so the line's start says nothing of the answer.
    if (const auto fin = asr::LastScriptedTakeEnd()) m_debut = *fin;
  }
  if (mots[0] == "taking") {
    // The line ends once every take the script named has been taken (a file is taken whole as its
    // recording starts): the screen is listening to the last one or working on it.
    const bool pris = !asr::PeekScriptedTake().has_value();
    if (const std::optional<int64_t> r = Attendre(pris, ligne, "the takes were not all taken within a minute", 5))
      return *r;
  }
  if (mots[0] == "quiet" || mots[0] == "sound") {
    // "quiet" ends once no sound plays (the one playing has been heard to its end), "sound" once
    // one plays.
    const bool joue = CSoundPlayer::Global().GetSonCourant() != nullptr;
    const bool atteint = mots[0] == "sound" ? joue : !joue;
    if (const std::optional<int64_t> r =
            Attendre(atteint, ligne, joue ? "a sound still played after a minute" : "no sound played within a minute"))
      return *r;
  }
  if (mots[0] == "wait") {
    int ms = 0;
    if (mots.size() != 2 || !Entier(mots[1], ms) || ms < 0) {
      Echec(ligne, "wait takes milliseconds");
      return 0;
    }
    const int64_t maintenant = base::clock().NowMs();
    if (m_finAttente < 0) m_finAttente = maintenant + ms;
    if (maintenant < m_finAttente) return m_finAttente;
    m_finAttente = -1;
  }
  std::string erreur;
  if (!Executer(mots, ligne, erreur)) {
    Echec(ligne, erreur);
    return 0;
  }
  ++m_nLigne;
  std::fflush(stdout);
  return 0;
}

bool CScriptDriver::Executer(const std::vector<std::string>& mots, const std::string& ligne, std::string& erreur) {
  const std::string& c = mots[0];
  gfx::Point p, q;
  if (c == "until") {
    Sortie("%s\n", ligne.c_str());
  } else if (c == "idle" || c == "wait" || c == "closed" || c == "taken" || c == "taking" || c == "quiet" || c == "sound") {
    Sortie("%s\n", ligne.c_str());
  } else if (c == "command") {
    int id = 0;
    auto* frame = m_app.GetMainFrame();
    if (mots.size() != 2 || !Entier(mots[1], id) || id <= 0 || id > 0xFFFF) {
      erreur = "command takes a number";
      return false;
    }
    if (!frame || !frame->IsCreated()) {
      erreur = "there is no main window";
      return false;
    }
    // A learner cannot reach the main window's buttons past a box or dialog in front of it.
    if (m_desktop.ModalDepth() > 0 && DialogueDevant(m_desktop)) {
      erreur = "a dialog is open in front of the main window";
      return false;
    }
    if (!frame->IsCommandEnabled(ui::UINT(id))) {
      erreur = "the command is not allowed here";
      return false;
    }
    frame->PostMessage(ui::WM_COMMAND, ui::WPARAM(id));
    Sortie("command %d\n", id);
  } else if (c == "click" || c == "rclick" || c == "dblclick") {
    if (!Point(mots, 1, p, erreur)) return false;
    const int b = c == "rclick" ? 2 : 1;
    Souris(ui::InputEvent::mouseMove, p, b);
    for (int i = 0; i < (c == "dblclick" ? 2 : 1); ++i) {
      Souris(ui::InputEvent::mouseDown, p, b);
      Souris(ui::InputEvent::mouseUp, p, b);
    }
    Sortie("%s %d %d\n", c.c_str(), p.x, p.y);
  } else if (c == "clicktext") {
    const size_t debut = ligne.find_first_not_of(" \t", 9);
    const std::string cherche = debut == std::string::npos ? std::string() : ligne.substr(debut);
    CVueBase* v = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetVueCourante() : nullptr;
    const CFenTexte* f = v && !cherche.empty() ? FenetreDeTexte(*v, cherche) : nullptr;
    if (!f) {
      erreur = "no text window shows that text";
      return false;
    }
    const gfx::Rect r = f->GetWindowRect();
    p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Souris(ui::InputEvent::mouseMove, p, 1);
    Souris(ui::InputEvent::mouseDown, p, 1);
    Souris(ui::InputEvent::mouseUp, p, 1);
    Sortie("clicktext %d %d %s\n", p.x, p.y, cherche.c_str());
  } else if (c == "drag") {
    if (!Point(mots, 1, p, erreur) || !Point(mots, 3, q, erreur)) return false;
    Souris(ui::InputEvent::mouseMove, p, 1);
    Souris(ui::InputEvent::mouseDown, p, 1);
    for (int i = 1; i <= 8; ++i)
      Souris(ui::InputEvent::mouseMove, {p.x + (q.x - p.x) * i / 8, p.y + (q.y - p.y) * i / 8}, 1);
    Souris(ui::InputEvent::mouseUp, q, 1);
    Sortie("drag %d %d %d %d\n", p.x, p.y, q.x, q.y);
  } else if (c == "press" || c == "move" || c == "release") {
    // A drag taken a step at a time, so that a shot can show it under way.
    if (!Point(mots, 1, p, erreur)) return false;
    Souris(ui::InputEvent::mouseMove, p, 1);
    if (c == "press") Souris(ui::InputEvent::mouseDown, p, 1);
    if (c == "release") Souris(ui::InputEvent::mouseUp, p, 1);
    Sortie("%s %d %d\n", c.c_str(), p.x, p.y);
  } else if (c == "key") {
    if (mots.size() != 2) {
      erreur = "key takes a name";
      return false;
    }
    const std::vector<ui::InputEvent> frappe = FrappeTouche(mots[1]);
    if (frappe.empty()) {
      erreur = "unknown key";
      return false;
    }
    for (const ui::InputEvent& e : frappe) m_desktop.InjectInput(e);
    Sortie("key %s\n", mots[1].c_str());
  } else if (c == "type") {
    const size_t debut = ligne.find_first_not_of(" \t", 4);
    ui::InputEvent t;
    t.kind = ui::InputEvent::text;
    t.utf8 = debut == std::string::npos ? std::string() : ligne.substr(debut);
    m_desktop.InjectInput(t);
    Sortie("type %s\n", t.utf8.c_str());
  } else if (c == "say") {
    if (mots.size() != 2 || !base::FileExists(mots[1])) {
      erreur = "say takes a sound file that exists";
      return false;
    }
    asr::AddScriptedTake(mots[1]);
    Sortie("say %s\n", mots[1].c_str());
  } else if (c == "shot") {
    if (mots.size() != 2) {
      erreur = "shot takes a file name";
      return false;
    }
    try {
      m_desktop.UpdateWindows();
      // The real screen when there is one (what the learner sees), else the composed frame.
      if (!m_desktop.GetBackend().SaveScreen(mots[1])) m_desktop.SaveSnapshot(mots[1]);
    } catch (const std::exception& e) {
      erreur = e.what();
      return false;
    }
    Sortie("shot %s\n", mots[1].c_str());
  } else if (c == "screen") {
    if (mots.size() > 2) {
      erreur = "screen takes a screen's name or nothing";
      return false;
    }
    CVueBase* v = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetVueCourante() : nullptr;
    Sortie("screen %s\n", v ? v->GetNomEcran() : "none");
  } else if (c == "text") {
    int id = -1;
    if (mots.size() > 2 || (mots.size() == 2 && !Entier(mots[1], id))) {
      erreur = "text takes a window number or nothing";
      return false;
    }
    Sortie("text%s\n", TextesAffiches(id).c_str());
  } else if (c == "field") {
    if (mots.size() != 1) {
      erreur = "field takes nothing";
      return false;
    }
    // The dialog in front while one is open (the learner's name is typed there), else the screen.
    const ui::Dialog* d = m_desktop.ModalDepth() > 0 ? DialogueDevant(m_desktop) : nullptr;
    CVueBase* v = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetVueCourante() : nullptr;
    const ui::TextField* f = d ? Champ(*d) : v ? Champ(*v) : nullptr;
    if (!f) {
      erreur = "no text field on the screen";
      return false;
    }
    // Places as byte offsets in the UTF-8 text the line prints.
    const std::string texte = f->GetText();
    auto place = [&](size_t octet) { return base::ToUtf8(f->GetCodePage(), texte.substr(0, octet)).size(); };
    const std::optional<size_t> marque = f->GetMark();
    Sortie("field caret=%zu mark=%s %s\n", place(f->GetCaret()), marque ? std::to_string(place(*marque)).c_str() : "none",
           f->GetTextUtf8().c_str());
  } else if (c == "quit") {
    m_bQuitte = true;
    if (ui::Window* w = m_app.m_pMainWnd) w->PostMessage(ui::WM_CLOSE);
    else m_desktop.PostQuit(0);
    Sortie("quit\n");
  } else {
    erreur = "unknown command";
    return false;
  }
  return true;
}
