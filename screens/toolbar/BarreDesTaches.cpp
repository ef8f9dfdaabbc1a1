/*
 * Builds a bar of buttons from a skin file, docks it at the bottom of its parent and answers
 * tooltip and help requests for it. Placer starts the work: it asks the configuration for the
 * skin's path, has Charger read the file when the path has changed, then moves the bar and returns
 * the area left above it. The stored path, the height and the button list belong together, and a
 * failed reading resets them all so that the next placing tries again. Create has to come before
 * Placer, since the buttons are made as children of the bar's window.
 */
#include "screens/toolbar/BarreDesTaches.h"

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"
#include "platform/ui/Desktop.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/skin/CarteAides.h"


CBarreDesTaches::CBarreDesTaches() : m_pToolTip(std::make_unique<ToolTip>(LangueInterface(), 1)) {}

// The buttons and the tooltip both refer to the bar's window, so they go before it is destroyed.
CBarreDesTaches::~CBarreDesTaches() {
  SupprimerBoutons();
  m_pToolTip.reset();
  DestroyWindow();
}

bool CBarreDesTaches::Create(ui::Window* parent, ui::UINT, ui::UINT, ui::UINT id) {
  // Created with an empty rectangle; Placer gives the real size once a skin has been read.
  if (!ui::Window::Create(parent, {0, 0, 0, 0}, id, {}, false)) return false;
  m_pToolTip->Create(this);
  // The bar is registered without a text, so the tooltip asks for one through WM_TOOLTIPTEXT.
  m_pToolTip->AddToolAsk(this);
  return true;
}

// For an area of (0,0)-(640,480) and a bar 40 high, the bar goes to y = 440 and (0,0)-(640,440) is
// returned for the rest of the screen.
gfx::Rect CBarreDesTaches::Placer(CDibDC*, int gauche, int haut, int droite, int bas, int, int) {
  // Stands in for the configuration when none is installed, and lives until the end of the call
  // because `config` points to it.
  std::unique_ptr<BaseConfig> defaut;
  BaseConfig* config = ConfigEcran();
  if (!config) {
    defaut = std::make_unique<BaseConfig>();
    config = defaut.get();
  }
  const std::string chemin = config->GetFichierEcran("Barre");
  // Placing happens more often than a change of skin; comparing paths avoids reading the file
  // again each time.
  if (chemin != m_strCheminSkin) {
    Charger(chemin);
    m_nLargeur = droite - gauche;
  }
  MoveWindow(gauche, bas - m_nHauteur, m_nLargeur, m_nHauteur, true);
  return {gauche, haut, droite, bas - m_nHauteur};
}

void CBarreDesTaches::Charger(const std::string& chemin) {
  CStorage fichier;
  fichier.OuvrirFichier(chemin, false, true);
  ChargerAide(fichier);
  SupprimerBoutons();
  Noircir(nullptr);
  try {
    ChargerBoutons(fichier, false);
    CStorage langue;
    // The buttons of the interface language are optional and are added behind the common ones, so
    // when there are some, the last button of the bar is one of them.
    if (langue.OuvrirSousStockage(fichier, GetCodeLangue(LangueInterface()), false, false))
      ChargerBoutons(langue, true);
    // The bar takes its height from its first button: a file without any is refused.
    if (m_boutons.empty()) throw base::FileException(base::FileException::genericException, -1, chemin);
  } catch (const base::FileException& e) {
    // No half-read bar: without buttons and without a path, the next placing reads again.
    SupprimerBoutons();
    m_aideControles.clear();
    m_rectsAide.clear();
    m_strCheminSkin.clear();
    m_nHauteur = 0;
    // An error that already names the skin file goes on unchanged. Otherwise the path is put in
    // front, so an error about "Bouton-3" also tells which file it came from.
    if (e.m_strFileName.find(chemin) != std::string::npos) throw;
    throw base::FileException(e.m_cause, e.m_lOsError, chemin + ": " + e.m_strFileName);
  }
  m_strCheminSkin = chemin;
  m_nHauteur = m_boutons.front()->GetRectInParent().Height();
  // Counts completed readings only: a failed one has left by the exception.
  ++m_nLectures;
}

// Numbers have to follow each other from 1: with Bouton-1, Bouton-2 and Bouton-4, the loop stops
// at 3 and the fourth is not read. A button joins the list only after Creer has returned, so one
// that throws is released on its own.
void CBarreDesTaches::ChargerBoutons(const CStorage& stockage, bool deuxJeux) {
  for (int n = 1;; ++n) {
    CStorage bouton;
    if (!bouton.OuvrirSousStockage(stockage, "Bouton-" + std::to_string(n), false, false)) break;
    auto b = std::make_unique<CBouton256>();
    b->Creer(this, bouton, deuxJeux);
    m_boutons.push_back(std::move(b));
  }
}

// Help is optional, so a failure here does not stop the bar from loading. The lists are emptied
// again on failure because they may be half filled.
void CBarreDesTaches::ChargerAide(const CStorage& stockage) {
  m_aideControles.clear();
  m_rectsAide.clear();
  try {
    const skin::CarteAides carte = skin::LireCarteAides(stockage);
    for (const auto& [controle, aide] : carte.controles) m_aideControles[uint32_t(controle)] = int(aide);
    for (const skin::ZoneAide& z : carte.zones)
      m_rectsAide.push_back({z.rect.left, z.rect.top, z.rect.right, z.rect.bottom, int32_t(z.aide)});
  } catch (const base::FileException&) {
    // Missing or damaged help data: the bar has no help ids.
    m_aideControles.clear();
    m_rectsAide.clear();
  }
}

void CBarreDesTaches::SupprimerBoutons() {
  while (!m_boutons.empty()) m_boutons.pop_back();
}

// A button with two image sets shows its second set, state by state. One with a single set has
// images 0 and 1 exchanged instead, so it still looks different from its normal state.
void CBarreDesTaches::AllumerDernierBouton() {
  if (m_boutons.empty()) return;
  CBouton256& b = *m_boutons.back();
  if (b.GetFlags() & CBouton256::kDeuxJeux) {
    for (int e = 0; e < 4; ++e) b.SetImage(e, &b.GetImageJeu(1, e));
  } else {
    b.SetImage(0, &b.GetImageJeu(0, 1));
    b.SetImage(1, &b.GetImageJeu(0, 0));
    b.SetImage(2, &b.GetImageJeu(0, 2));
    b.SetImage(3, &b.GetImageJeu(0, 3));
  }
}

void CBarreDesTaches::EteindreDernierBouton() {
  if (m_boutons.empty()) return;
  CBouton256& b = *m_boutons.back();
  // Putting each state back on its own image of the first set undoes both variants above.
  for (int e = 0; e < 4; ++e) b.SetImage(e, &b.GetImageJeu(0, e));
}

// Looks from the most precise answer to the least: the control under the point, then the first
// zone containing it, then the entry for control 0, and finally 0.
int CBarreDesTaches::HitTestAide(gfx::Point p) const {
  if (ui::Desktop* d = ui::Desktop::Current()) {
    ui::Window* w = d->WindowFromPoint(ClientToScreen(p));
    // Id 0 is kept out here because that key holds the bar's default help, which must not hide a
    // matching zone.
    if (w && w->GetParent() == this && w->GetDlgCtrlID() != 0) {
      auto it = m_aideControles.find(uint32_t(w->GetDlgCtrlID()));
      if (it != m_aideControles.end()) return it->second;
    }
  }
  for (const RectAide& r : m_rectsAide)
    if (gfx::Rect(r.gauche, r.haut, r.droite, r.bas).Contains(p)) return r.aide;
  auto it = m_aideControles.find(0);
  return it != m_aideControles.end() ? it->second : 0;
}

// Returns true as soon as the cursor is over a button, even if that button's text is empty.
bool CBarreDesTaches::TexteBulle(std::string& texte) const {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return false;
  const gfx::Point curseur = d->GetCursorPos();
  for (const auto& b : m_boutons)
    if (b->IsCreated() && b->GetWindowRect().Contains(curseur)) {
      texte = b->GetTexteBulle();
      return true;
    }
  return false;
}

ui::LRESULT CBarreDesTaches::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  switch (msg) {
    case WM_TOOLTIPTEXT: {
      auto* texte = reinterpret_cast<std::string*>(w);
      if (!texte) return 0;
      if (TexteBulle(*texte)) return 1;
      // Between buttons the tip would keep naming the last button: it gets no text.
      texte->clear();
      return 0;
    }
    case WM_HELPHITTEST:
      return HitTestAide({ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)});
    case ui::WM_SHOWWINDOW: {
      ui::LRESULT r = ui::Window::WindowProc(msg, w, l);
      // The tooltip follows the bar's visibility, so a hidden bar shows no tips.
      m_pToolTip->Activate(w != 0);
      return r;
    }
    case ui::WM_SETFOCUS:
      return 0;  // the bar never takes the focus
    case ui::WM_COMMAND:
      // A control bar hands its buttons' commands to its frame.
      if (ui::Window* cadre = GetOwner()) return cadre->SendMessage(msg, w, l);
      return 0;
    default:
      return ui::Window::WindowProc(msg, w, l);
  }
}

bool CBarreDesTaches::PreTranslateMessage(ui::MSG* msg) {
  const ui::UINT m = msg->message;
  // The range ends at the middle button's release, so wheel messages are not relayed, and the two
  // double clicks inside it are taken out.
  if (m >= ui::WM_MOUSEMOVE && m <= ui::WM_MBUTTONUP && m != ui::WM_LBUTTONDBLCLK && m != ui::WM_RBUTTONDBLCLK &&
      m_pToolTip->IsCreated()) {
    ui::Window* cible = ui::Window::FromHandle(msg->hwnd);
    // Only messages for the bar or its direct children reach the tooltip, with their original
    // window and point.
    if (cible == this || (cible && cible->GetParent() == this)) m_pToolTip->RelayEvent(*msg);
  }
  return ui::Window::PreTranslateMessage(msg);
}

void CBarreDesTaches::OnPaint() {
  ValidateRect(nullptr);  // the buttons paint themselves
}
