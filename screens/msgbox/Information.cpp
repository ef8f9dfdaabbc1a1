/*
 * Turns a message request into either a scripted answer or a box on screen. The free functions at
 * the end build a title and a text and hand them to Montrer, which tries the responder first, then
 * the platform's own window when there is no desktop yet, and otherwise runs CInformation as a
 * modal dialog. The rules at the top derive icon, sound and button places from the style bits
 * alone, so they can be checked without a display. gMutex guards the beep handler, the responder
 * and the position in the scripted answers.
 */
#include "screens/msgbox/Information.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageWindow.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"

// --- pure rules

int NombreBoutons(unsigned style) { return (style & 0xF) == msgbox::MB_OKCANCEL ? 2 : 1; }

unsigned IconeEffective(unsigned style) {
  // An icon given in the style wins; the button kind in the low four bits decides only when these
  // bits are all clear.
  unsigned icone = style & 0xF0;
  if (icone) return icone;
  switch (style & 0xF) {
    case msgbox::MB_OK:
    case msgbox::MB_OKCANCEL: return msgbox::MB_ICONEXCLAMATION;
    case msgbox::MB_YESNOCANCEL:
    case msgbox::MB_YESNO: return msgbox::MB_ICONQUESTION;
    default: return 0;
  }
}

// An unlisted icon value such as 0x50 gives -1, and OnInitDialog then shows no picture and asks
// for no sound.
int IndexIcone(unsigned style) {
  switch (IconeEffective(style)) {
    case 0x10: return 2;
    case 0x20: return 3;
    case 0x30: return 1;
    case 0x40: return 0;
    default: return -1;
  }
}

int SonMessage(unsigned style) { return IndexIcone(style) < 0 ? -1 : int(IconeEffective(style)); }

std::string ComposerTitre(const std::string& application, const std::string& titre) {
  return titre.empty() ? application : application + " - " + titre;
}

std::vector<int> PlacerBoutons(int largeurZone, const std::vector<int>& largeurs) {
  int n = int(largeurs.size()), w = 0;
  for (int l : largeurs) w += l;
  std::vector<int> x;
  if (n == 0) return x;
  // The free width is shared as n + 1 equal gaps: a zone of 80 with two 25-wide buttons gives (80
  // - 50) / 3 = 10, so the edges are 10 and 45.
  int ecart = (largeurZone - w) / (n + 1);
  int depart = ecart;
  // Gaps wider than 15 are cut to 15 and the group is centred instead. A zone of 195 with two
  // 25-wide buttons would give gaps of 48; it starts at (195 - 30 - 50 + 15) / 2 = 65, and the
  // edges are 65 and 105, leaving 65 free on both sides.
  if (ecart > 15) {
    ecart = 15;
    depart = (largeurZone - 15 * n - w + 15) / 2;
  }
  for (int l : largeurs) {
    x.push_back(depart);
    depart += l + ecart;
  }
  return x;
}

// --- beeps and responder

namespace {
std::mutex gMutex;
std::function<void(unsigned)> gBeep;
RepondeurMessages gRepondeur;
// Counts the answers taken from the environment list; it may run past the end of the list, since
// it is clamped when read.
size_t gReponseEnv = 0;

std::string NomApplication() {
  BaseConfig* c = ConfigEcran();
  return c ? c->GetNomApplication() : std::string("VLS");
}

// Opens the log for appending and closes it again for each message, so a line is already in the
// file when the caller goes on. A log that cannot be opened falls back to standard error.
void Journal(const MessageMontre& m) {
  const char* log = std::getenv("VLS_MESSAGE_LOG");
  FILE* f = (log && *log) ? std::fopen(log, "ab") : nullptr;
  std::fprintf(f ? f : stderr, "%u\t%u\t%s\t%s\n", m.numero, m.style, m.titre.c_str(), m.texte.c_str());
  if (f) std::fclose(f);
}

// The scripted answer when a responder is in force.
bool Repondre(const MessageMontre& m, int& reponse) {
  RepondeurMessages r;
  {
    // The responder is copied under the lock and called after its release, so it may itself call
    // SetRepondeurMessages; the mutex is not recursive and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(gMutex);
    r = gRepondeur;
  }
  if (r) {
    Journal(m);
    reponse = r(m);
    return true;
  }
  // Read afresh for each message, so a change to the variable counts from the next one; an empty
  // value is the same as none.
  const char* env = std::getenv("VLS_MSGBOX_REPONSES");
  if (!env || !*env) return false;
  std::vector<int> reponses;
  std::stringstream s(env);
  for (std::string x; std::getline(s, x, ',');) reponses.push_back(std::atoi(x.c_str()));
  Journal(m);
  std::lock_guard<std::mutex> lock(gMutex);
  // With "1,2" the index runs 0, 1, 1, ..., so the answers are 1, 2, 2 and so on.
  reponse = reponses.empty() ? msgbox::IDOK : reponses[std::min(gReponseEnv, reponses.size() - 1)];
  ++gReponseEnv;
  return true;
}

// The shared icon list: 32 x 32 images, the mask's white pixels left out (made magenta).
constexpr gfx::Color kTransparent = gfx::RGB(255, 0, 255);
// Built once, on the first call, and kept. When either bitmap fails to load with a standard
// exception the list stays empty and is not tried again; DessinerContenu then leaves the picture
// out and the box still opens.
const gfx::Img& Icones() {
  static gfx::Img icones = [] {
    gfx::Img out;
    try {
      gfx::Img img = ChargerRessourceBitmap("ICONSDLG"), masque = ChargerRessourceBitmap("ICONSDLGMASK");
      // At 24 bits a pixel can hold the exact magenta key, whatever colours the loaded image was
      // limited to.
      out = img.ConvertTo(24);
      for (int y = 0; y < out.GetHeight() && y < masque.GetHeight(); ++y)
        for (int x = 0; x < out.GetWidth() && x < masque.GetWidth(); ++x)
          if (masque.GetColor(x, y) != gfx::RGB(0, 0, 0)) out.SetValue(x, y, out.ValueOf(kTransparent));
    } catch (const std::exception&) {
    }
    return out;
  }();
  return icones;
}

// The one way to the screen for the whole family. Repondre comes first because a scripted run must
// open no window; it has then already logged the message, so the log call below concerns only
// messages really shown.
int Montrer(unsigned numero, const std::string& titre, const std::string& texte, unsigned style, int aide,
            int palette) {
  MessageMontre m{numero, style, titre, texte};
  int reponse = 0;
  if (Repondre(m, reponse)) return reponse;
  // A box really shown is listed too, when a log is asked for.
  if (const char* log = std::getenv("VLS_MESSAGE_LOG"); log && *log) Journal(m);
  // Before the display exists (early start-up) the platform's own message window shows it.
  if (!ui::Desktop::Current()) {
    // That window takes Unicode; the texts are in the resources' code page.
    const unsigned cp = TheResourceStrings().GetCodePage();
    return ui::ShowMessageWindow(base::ToUtf8(cp, titre), base::ToUtf8(cp, texte), style);
  }
  CInformation boite(titre, texte, style, aide);
  boite.SetPaletteAuPremierPlan(palette);
  return boite.DoModal(nullptr);
}
}  // namespace

void SetBeepHandler(std::function<void(unsigned)> h) {
  std::lock_guard<std::mutex> lock(gMutex);
  gBeep = std::move(h);
}

// Calls a copy of the handler outside the lock, so the handler may replace itself. Without a
// handler the sound is dropped.
void MessageBeep(unsigned type) {
  std::function<void(unsigned)> b;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    b = gBeep;
  }
  if (b) b(type);
}

void SetRepondeurMessages(RepondeurMessages r) {
  std::lock_guard<std::mutex> lock(gMutex);
  gRepondeur = std::move(r);
  // A new responder, or an empty one, also restarts the environment's answers at the first, so one
  // test does not inherit another's position.
  gReponseEnv = 0;
}

// --- the box

void EnregistrerModeleInformation() {
  ModeleDialogue m;
  m.titre = "Dialog";
  m.cx = 195;
  m.cy = 111;
  // Both buttons are in the template whatever the style; OnInitDialog removes or hides what a
  // given box does not use.
  m.controles = {
      {IDC_AIDE, "AIDE", 169, 77, 25, 27, false, false},
      {1, "OK", 64, 77, 25, 27, false, true},
      {2, "ANNULER", 105, 77, 25, 27, false, true},
      {IDC_ICONE, "", 4, 24, 32, 32, false, true},
      {IDC_BANDE, "", 1, 76, 194, 28, false, true},
      {IDC_TEXTE, "", 45, 10, 143, 60, false, true},
  };
  EnregistrerModele(IDD_INFORMATION, std::move(m));
}

// The comma expression registers the template before the base constructor receives its id, as the
// constructor's body would run too late for that.
CInformation::CInformation(const std::string& titre, const std::string& texte, unsigned style, int aide)
    : CDialogue256((EnregistrerModeleInformation(), IDD_INFORMATION), nullptr),
      m_strTitre(titre),
      m_strTexte(texte),
      m_nStyle(style),
      m_nAide(aide) {
  // Loads the icons now, so that the first paint does not have to.
  Icones();
}

// Fits the template to the message in a fixed order: buttons are wrapped before they are measured,
// and the text rectangle is read before the text is laid out in it.
bool CInformation::OnInitDialog() {
  CDialogue256::OnInitDialog();
  BringWindowToTop();
  m_btnOK.RemplacerControle(1, this);
  // Any style but OK/Cancel loses control 2, so a yes/no style also ends up with the OK button
  // alone.
  if ((m_nStyle & 0xF) == msgbox::MB_OKCANCEL) {
    m_btnAnnuler.RemplacerControle(2, this);
  } else if (ui::Window* c = GetDlgItem(2)) {
    c->DestroyWindow();
  }
  if (ui::Window* aide = GetDlgItem(IDC_AIDE)) aide->ShowWindow(ui::SW_HIDE);

  std::vector<DibButton*> boutons;
  // Cancel counts only if it was wrapped above; otherwise OK is centred by itself.
  for (DibButton* b : {&m_btnOK, &m_btnAnnuler})
    if (b->IsCreated()) boutons.push_back(b);
  std::vector<int> largeurs;
  for (DibButton* b : boutons) largeurs.push_back(b->GetRectInParent().Width());
  gfx::Rect zone = GetZoneClient();
  ui::Window* ok = GetDlgItem(1);
  // Every button takes the top of OK, which keeps them on one row.
  int haut = ok ? ok->GetRectInParent().top : zone.top;
  std::vector<int> x = PlacerBoutons(zone.Width(), largeurs);
  for (size_t i = 0; i < boutons.size(); ++i) {
    gfx::Rect r = boutons[i]->GetRectInParent();
    // PlacerBoutons counts from the zone's left edge, hence the added offset.
    boutons[i]->MoveWindow(zone.left + x[i], haut, r.Width(), r.Height(), false);
  }

  m_nIcone = IndexIcone(m_nStyle);
  if (m_nIcone >= 0) {
    if (ui::Window* c = GetDlgItem(IDC_ICONE)) m_rectIcone = c->GetRectInParent();
    MessageBeep(IconeEffective(m_nStyle));
  } else {
    m_rectIcone = {};
  }

  SetWindowText(m_strTitre);

  if (ui::Window* c = GetDlgItem(IDC_TEXTE)) m_rectTexte = c->GetRectInParent();
  const CPolice police = PoliceCorpsDialogue();
  // Width and height come from the rectangle just read. The layout is made once here and
  // DessinerContenu only draws it; with no valid font nothing is laid out.
  m_texte.SetMiseEnPage(m_rectTexte.Width(), m_rectTexte.Height(), false, 0, false, true);
  m_texte.SetCouleurs(teinte::Palette(teinte::kTexte), CTexte::kAucuneCouleur, CTexte::kAucuneCouleur);
  if (police.IsValide()) {
    m_texte.SetPolice(police);
    m_texte.Composer(m_strTexte, &police, 0, false);
  }

  // The kit gives no keys to a hidden window: the box itself takes the focus, so Enter and Escape
  // keep their meaning.
  SetFocus();
  return false;
}

void CInformation::DessinerContenu(gfx::Canvas& dc) {
  if (!m_rectIcone.IsEmpty() && m_nIcone >= 0 && !Icones().IsEmpty()) {
    int x = m_rectIcone.left + (m_rectIcone.Width() - 32) / 2;
    int y = m_rectIcone.top + (m_rectIcone.Height() - 32) / 2;
    // The images lie side by side, 32 pixels each: index 3 is read from x = 96 to 128.
    dc.TransparentBlt({x, y, x + 32, y + 32}, Icones(), {m_nIcone * 32, 0, m_nIcone * 32 + 32, 32}, kTransparent);
  }
  if (!m_rectTexte.IsEmpty()) {
    gfx::Canvas c(dc);
    // Text taller than its rectangle is cut here instead of running over the buttons.
    c.IntersectClip(m_rectTexte);
    m_texte.Dessiner(c, m_rectTexte.left, m_rectTexte.top);
  }
}

bool CInformation::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  // The help command is consumed even when there is no application object; other commands go to
  // the base class.
  if (ui::UINT(ui::LOWORD(w)) == IDC_AIDE) {
    if (AppBase* a = GetAppBase()) a->WinHelp(uint32_t(m_nAide), HELP_CONTEXT);
    return true;
  }
  return CDialogue256::OnCommand(w, l);
}

// --- the family

int MessageInfo(unsigned idTexte, unsigned style, int aide) {
  return Montrer(idTexte, NomApplication(), ChargerChaine(idTexte), style, aide, 0);
}

int MessageInfoTexte(const std::string& texte, unsigned style, int palette, int aide) {
  return Montrer(0, NomApplication(), texte, style, aide, palette);
}

int MessageInfoComplement(unsigned idTexte, const std::string& complement, unsigned style, int aide) {
  // The blank is added even when the complement is empty.
  return Montrer(idTexte, NomApplication(), ChargerChaine(idTexte) + " " + complement, style, aide, 0);
}

// The language library's texts are formats: their one field is filled by the safe formatter, so
// a '%' in a translation or in the argument is only a character.
int MessageErreur(int numero, unsigned style) {
  // 4746 serves twice, as the number given to the responder and log and as the format that
  // receives `numero`.
  return Montrer(4746, NomApplication(), FormaterTexte(4746, numero), style, 1, 0);
}

int MessageErreurCode(int code, unsigned style) { return MessageErreur(code, style); }

int MessageTitre(const std::string& titre, const std::string& texte, unsigned style, int aide) {
  return Montrer(0, ComposerTitre(NomApplication(), titre), texte, style, aide, 0);
}

int MessageTitreIdTexte(const std::string& titre, unsigned idTexte, unsigned style, int aide) {
  return Montrer(idTexte, ComposerTitre(NomApplication(), titre), ChargerChaine(idTexte), style, aide, 0);
}

int MessageIdTitreIdTexte(unsigned idTitre, unsigned idTexte, unsigned style, int aide) {
  // Unlike ComposerTitre, this adds the separator even when the loaded title is empty.
  return Montrer(idTexte, NomApplication() + " - " + ChargerChaine(idTitre), ChargerChaine(idTexte), style, aide, 0);
}

int MessageIdTitre(unsigned idTitre, const std::string& texte, unsigned style, int aide) {
  return Montrer(0, NomApplication() + " - " + ChargerChaine(idTitre), texte, style, aide, 0);
}

int MessageErreurFichier(const std::string& nom, int aide) {
  return Montrer(4748, NomApplication(), FormaterTexte(4748, nom), msgbox::MB_OK, aide, 0);
}

void MessageErreurFichier(const std::exception& e) {
  // The name is passed to the string overload above, so this does not call itself.
  if (auto* f = dynamic_cast<const base::FileException*>(&e); f && !f->m_strFileName.empty())
    MessageErreurFichier(base::NormalizeSeparators(f->m_strFileName));
}

// --- the course data's sink

namespace {
class CSinkBoites : public MessageSink {
 public:
  int Afficher(unsigned idTexte, unsigned style, const std::optional<std::string>& complement) override {
    // What counts is whether a complement is present, not whether it has characters: an empty one
    // still takes the first branch.
    return complement ? MessageInfoComplement(idTexte, *complement, style, 0) : MessageInfo(idTexte, style, 0);
  }
};
}  // namespace

void InstallerBoitesMessages() {
  // Static because SetMessageSink is given its address, which must stay good after this function
  // returns.
  static CSinkBoites sink;
  SetMessageSink(&sink);
}
