/*
 * Loads four-state bitmaps and runs the buttons that show them, including variants with a caption
 * or a letter drawn into the picture. ChargerBitmap sets the picture and the size of one state,
 * and AjusterTaille then fits the window to it, so loading comes first. Mouse, timer and enable
 * messages all go through SetEtat, which stores the state number and invalidates; OnPaint copies
 * the matching cell. The derived classes override ChargerBitmap to draw their text after the base
 * has loaded the blank picture.
 */
#include "screens/buttons/DibButton.h"

#include "coursedata/base/BaseConfig.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"

namespace {
// A static inside a function is built on first use, so the folder can be set or read even while
// other globals are being initialised.
std::string& Dossier() {
  static std::string d;
  return d;
}

// The program's palette in front while a button draws, so its indices show the right colours.
void RealiserPalette() {
  auto& g = TablePalettes::Instance().globale;
  if (ui::Desktop* d = ui::Desktop::Current(); d && g) d->RealizePalette(*g);
}

// The configuration wins over the desktop, and 640 stands in when neither exists.
int LargeurEcran() {
  if (BaseConfig* c = ConfigEcran()) return c->GetLargeurEcran();
  if (ui::Desktop* d = ui::Desktop::Current()) return d->LogicalSize().cx;
  return 640;
}
}  // namespace

void SetDossierRessources(const std::string& dossier) { Dossier() = dossier; }
std::string DossierRessources() { return Dossier().empty() ? base::ProgramDir() : Dossier(); }

gfx::Img ChargerRessourceBitmap(const std::string& nom) {
  std::string chemin = DossierRessources() + nom + ".bmp";
  base::Bytes octets = base::ReadFile(chemin);
  gfx::Img img;
  gfx::BmpDecoder::Read(img, octets.data(), octets.size(), chemin);
  return img;
}

DibButton::DibButton() = default;
DibButton::~DibButton() = default;

bool DibButton::ChargerBitmap(const std::string& nom, bool) {
  // The 1024-pixel sets take the larger picture "<nom>10" when the program folder has one.
  const std::string grand = nom + "10";
  // Both conditions are needed: at 1024 pixels, "OK" becomes "OK10" only if OK10.bmp exists;
  // otherwise the plain name is loaded.
  const bool large = LargeurEcran() >= 1024 && base::FileExists(DossierRessources() + grand + ".bmp");
  m_img = ChargerRessourceBitmap(large ? grand : nom);
  // Four cells lie side by side, so a 200 x 30 picture gives states of 50 x 30.
  m_nLargeur = m_img.GetWidth() / 4;
  m_nHauteur = m_img.GetHeight();
  return true;
}

bool DibButton::Create(ui::Window* parent, const std::string& nom, const gfx::Rect& r, ui::UINT id) {
  if (!Window::Create(parent, r, id, nom, true)) return false;
  ClearClassCursor();
  return true;
}

bool DibButton::RemplacerControle(ui::UINT id, ui::Window* dialogue) {
  ui::Window* controle = dialogue ? dialogue->GetDlgItem(id) : nullptr;
  if (!controle) return false;
  std::string nom = controle->GetWindowText();
  gfx::Rect r = controle->GetRectInParent();
  controle->ShowWindow(ui::SW_HIDE);
  try {
    ChargerBitmap(nom, false);
  } catch (const std::exception&) {
    return false;
  }
  if (!Create(dialogue, nom, r, id)) return false;
  // The window was created with the replaced control's rectangle; this keeps its top left corner
  // and takes the size of one state.
  AjusterTaille();
  return true;
}

void DibButton::AjusterTaille() {
  gfx::Rect r = GetRectInParent();
  MoveWindow(r.left, r.top, m_nLargeur, m_nHauteur, false);
}

void DibButton::SetEtat(int etat) {
  m_nEtat = etat;
  Invalidate(false);
}

void DibButton::MontrerAppui() {
  if (!IsCreated()) return;
  SetEtat(1);
  CurseurGlobal().SetTemporaire(3);
  // A timer already running is left alone, so a second call within the 250 ms does not prolong the
  // look.
  if (!m_nTimerAppui) m_nTimerAppui = SetTimer(kTimerAppui, 250);
}

void DibButton::CommencerSurvol() {
  if (!IsCreated()) return;
  SetEtat(2);
  CurseurGlobal().SetTemporaire(3);
  if (!m_nTimerAppui) m_nTimerAppui = SetTimer(kTimerAppui, 250);
}

void DibButton::OnPaint() {
  ui::PaintDC dc(this);
  RealiserPalette();
  gfx::Rect clip = dc->GetClipBox();
  // The source is shifted by whole cells: with states 50 wide, state 2 and a clip starting at 5,
  // copying begins at 105. Only the clipped part is drawn.
  dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), m_img, m_nLargeur * m_nEtat + clip.left, clip.top,
             gfx::SRCCOPY);
}

void DibButton::OnMouseMove(ui::UINT, gfx::Point p) {
  if (!IsActif()) return;
  if (!(m_nFlags & kPresse)) {
    if (m_nEtat != 2 && GetClientRect().Contains(p)) {
      SetEtat(2);
      // Hovering does not capture the mouse, so no move message tells that it has left. This timer
      // checks the cursor position instead, and is started only if not already running.
      if (!m_nTimerSurvol) m_nTimerSurvol = SetTimer(kTimerSurvol, 100);
    }
    if (m_nEtat == 2) CurseurGlobal().SetTemporaire(3);
  }
  CurseurGlobal().SurSetCursor();
}

void DibButton::Envoyer() {
  // SendMessage runs the parent's handler before returning. Callers therefore finish their state
  // changes first and call this last. A button with id 0 sends nothing.
  if (GetDlgCtrlID() > 0 && GetParent())
    GetParent()->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(int(GetDlgCtrlID()), ui::BN_CLICKED), 0);
}

void DibButton::OnLButtonDown(ui::UINT, gfx::Point) {
  if (!IsActif()) return;
  SetCapture();
  m_nFlags |= kPresse;
  SetEtat(1);
  CurseurGlobal().SetTemporaire(3);
  if (m_nFlags & kEnvoiAppui) Envoyer();
}

void DibButton::OnLButtonUp(ui::UINT, gfx::Point p) {
  // A release counts only after a press on this button; one that began elsewhere leaves the state
  // untouched.
  if (!IsActif() || !(m_nFlags & kPresse)) return;
  m_nFlags &= uint8_t(~kPresse);
  ReleaseCapture();
  bool dedans = GetClientRect().Contains(p);
  if (dedans) {
    SetEtat(2);
    CurseurGlobal().SetTemporaire(3);
  } else {
    SetEtat(0);
    CurseurGlobal().FinTemporaire();
  }
  if (!(m_nFlags & kEnvoiAppui) && dedans) Envoyer();
}

void DibButton::OnTimer(ui::UINT id) {
  if (id == kTimerSurvol && IsActif()) {
    // The timer keeps running during a press, so leaving the button is still noticed after the
    // release.
    if (m_nFlags & kPresse) return;
    ui::Desktop* d = ui::Desktop::Current();
    if (d && !GetClientRect().Contains(ScreenToClient(d->GetCursorPos()))) {
      KillTimer(kTimerSurvol);
      // Zero marks the timer as stopped; without it the next hover would not start a new one.
      m_nTimerSurvol = 0;
      SetEtat(0);
      CurseurGlobal().FinTemporaire();
    }
  } else if (id == kTimerAppui) {
    KillTimer(kTimerAppui);
    m_nTimerAppui = 0;
    SetEtat(0);
    CurseurGlobal().FinTemporaire();
  }
}

bool DibButton::OnSetCursor(ui::Window*, ui::UINT, ui::UINT) { return CurseurGlobal().SurSetCursor(); }

ui::LRESULT DibButton::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == ui::WM_ENABLE) {
    ui::LRESULT r = Window::WindowProc(msg, w, l);
    // Only the disabled look is reset on enabling, so a hovered or pressed look survives a
    // repeated enable. State 3 also makes IsActif false, which stops the mouse handlers.
    if (w && m_nEtat == 3) SetEtat(0);
    else if (!w) SetEtat(3);
    CurseurGlobal().FinTemporaire();
    return r;
  }
  return Window::WindowProc(msg, w, l);
}

// --- text buttons

namespace {
constexpr int kLargeurs[3] = {31, 62, 93};

// Draws `texte` in the four cells: black, white one pixel right and down, white, grey.
void DessinerQuatre(gfx::Img& img, int largeur, const CPolice& police, const std::string& texte, int x, int y,
                    bool decaler) {
  gfx::Canvas dc(img);
  const gfx::Color couleurs[4] = {gfx::RGB(0, 0, 0), gfx::RGB(255, 255, 255), gfx::RGB(255, 255, 255),
                                  gfx::RGB(128, 128, 128)};
  for (int k = 0; k < 4; ++k) {
    int d = (decaler && k == 1) ? 1 : 0;
    // With cells 31 wide, x 4 and y 6, the shifted text of cell 1 lands at (36, 7).
    police.Dessiner(dc, largeur * k + x + d, y + d, texte, 0, couleurs[k]);
  }
}
}  // namespace

// The caption and class must be set before loading, since ChargerBitmap draws the caption. Classes
// are clamped, so -1 becomes 0 and 5 becomes 2, which loads "BTNVIDE3". Called from a constructor,
// ChargerBitmap resolves to this class's version, not to one further derived.
CBoutonTexte::CBoutonTexte(const std::string& legende, ui::Window* parent, gfx::Point coin, ui::UINT id, int classe)
    : m_strLegende(legende), m_nClasse(classe < 0 ? 0 : classe > 2 ? 2 : classe) {
  gfx::Rect r{coin.x, coin.y, coin.x + kLargeurs[m_nClasse], coin.y + 32};
  if (!Create(parent, legende, r, id)) return;
  try {
    ChargerBitmap("BTNVIDE" + std::to_string(m_nClasse + 1), false);
  } catch (const std::exception&) {
    return;
  }
  AjusterTaille();
}

bool CBoutonTexte::ChargerBitmap(const std::string& nom, bool flag) {
  // Must run first: it supplies a fresh blank picture and the cell size used for centring. A
  // 40-pixel caption in a 62-pixel cell starts at x 11.
  DibButton::ChargerBitmap(nom, flag);
  // The kit has no per-window font: the dialogs' text font is entry 1 of the table.
  const CPolice& police = TheTablePolices()[1];
  if (!police.IsValide()) return true;
  int x = (m_nLargeur - police.Largeur(m_strLegende)) / 2;
  int y = (m_nHauteur - police.GetHauteur()) / 2;
  DessinerQuatre(m_img, m_nLargeur, police, m_strLegende, x, y, true);
  return true;
}

// --- keyboard keys

std::string NomToucheClavier() {
  std::string nom = LargeurEcran() == 640 ? "TOUCHE_CLAVIER" : "TOUCHE_CLAVIER10";
  if (ProfondeurEcran() <= 8) nom += "_L";
  return nom;
}

CBoutonLettre::CBoutonLettre(const std::string& lettre, ui::Window* ecran, const gfx::Rect& r, ui::UINT id)
    : m_strLettre(lettre) {
  if (!Create(ecran, lettre, r, id)) return;
  try {
    ChargerBitmap(NomToucheClavier(), false);
  } catch (const std::exception&) {
    return;
  }
  AjusterTaille();
  m_bActif = 1;
  // Moves the command from the release to the press; OnLButtonUp tests the same flag, so one click
  // sends one command.
  m_nFlags |= kEnvoiAppui;
}

bool CBoutonLettre::ChargerBitmap(const std::string& nom, bool flag) {
  DibButton::ChargerBitmap(nom, flag);
  CPolice police(TheTablePolices()[7]);
  police.CalculerMetriques();
  police.SetTaille(11, true);
  if (!police.IsValide()) return true;
  int moyenne = police.GetFace()->GetMetrics().aveCharWidth;
  // Centred by the font's average width, not the letter's own, so letters start at the same x on
  // keys of equal width.
  int x = (m_nLargeur - moyenne) / 2;
  int y = (m_nHauteur - police.GetAscent()) / 2;
  DessinerQuatre(m_img, m_nLargeur, police, m_strLettre, x, y, false);
  return true;
}

void GetTailleToucheClavier(gfx::Size& taille) {
  // Set before loading, so an exception leaves 0 x 0.
  taille = {0, 0};
  try {
    gfx::Img img = ChargerRessourceBitmap(NomToucheClavier());
    taille = {img.GetWidth() / 4, img.GetHeight()};
  } catch (const std::exception&) {
  }
}
