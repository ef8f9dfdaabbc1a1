/*
 * Lets the user walk through folders below a fixed root and returns the one chosen. Parcourir
 * checks the root, runs the browser modally and copies its result back only after OK. Inside the
 * browser, Ouvrir is the one place that fills the list: it resets the selection and scrolling, so
 * code that wants a row selected calls Selectionner afterwards. Rows are indexes into m_noms, with
 * -1 for no selection, and m_premiere is the first row in view.
 */
#include "shell/tutorial/DirDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/base/Path.h"
#include "platform/ui/Desktop.h"

namespace fs = std::filesystem;

namespace {

std::string EnMinuscules(std::string s) {
  // The cast matters because std::tolower is undefined for negative char values, which accented
  // bytes can be.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EstSeparateur(char c) { return c == '/' || c == '\\'; }

// The real folder, without "." or ".." (so it cannot climb out of the root) nor a trailing '/'
// (but "/" itself).
std::string Dossier(const std::string& p) {
  std::error_code ec;
  const fs::path resolu = base::ResolvePath(p.empty() ? std::string("/") : p);
  // Links are resolved too, and a path whose last parts do not exist is still accepted. If
  // resolving fails, the path is only tidied as text, which still removes "." and "..".
  fs::path canon = fs::weakly_canonical(resolu, ec);
  std::string r = (ec ? resolu.lexically_normal() : canon).string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

// A plain prefix test is not enough: with the root "/data/cours", "/data/cours/a" is inside but
// "/data/cours2" is not, so the character after the prefix must be a separator. The root "/"
// already ends in one and needs its own case.
bool Dans(const std::string& dossier, const std::string& racine) {
  if (racine == "/") return !dossier.empty() && dossier[0] == '/';
  return dossier == racine || (dossier.size() > racine.size() && dossier.compare(0, racine.size(), racine) == 0 &&
                               dossier[racine.size()] == '/');
}

std::string Parent(const std::string& d) {
  const size_t k = d.find_last_of('/');
  // "/a/b" gives "/a", while "/a" has its only separator at 0 and gives "/" rather than an empty
  // path.
  if (k == std::string::npos || k == 0) return "/";
  return d.substr(0, k);
}

std::string Joindre(const std::string& d, const std::string& nom) { return d == "/" ? "/" + nom : d + "/" + nom; }

}  // namespace

std::string DossierAPreselectionner(const std::string& chemin) {
  if (chemin.size() > 3 && EstSeparateur(chemin.back())) return chemin.substr(0, chemin.size() - 1);
  return chemin;
}

// ------------------------------------------------------------------ the browser

CNavigateurDossiers::CNavigateurDossiers(const std::string& racine, const std::string& titre, const std::string& dossier)
    : m_racine(Dossier(racine)), m_titre(titre), m_preselection(DossierAPreselectionner(dossier)) {
  if (ui::Desktop* d = ui::Desktop::Current()) {
    const gfx::Size s = d->LogicalSize();
    const int w = std::min(kLargeur, s.cx), h = std::min(kHauteur, s.cy);
    // On a 640 by 480 screen the browser keeps its 360 by 260 and covers 140, 110 to 500, 370. A
    // smaller screen limits its size.
    SetPlacement({(s.cx - w) / 2, (s.cy - h) / 2, (s.cx - w) / 2 + w, (s.cy - h) / 2 + h});
  }
  SetBackgroundColor(gfx::RGB(192, 192, 192));
}

bool CNavigateurDossiers::OnInitDialog() {
  const gfx::Rect c = GetClientRect();
  const int y = c.bottom - kBasListe + 6;
  m_haut.Create(this, {kMarge, y, kMarge + 60, y + 24}, IDC_HAUT, "Up");
  // With a client width of 360, OK spans 184 to 264 and Cancel 272 to 352, leaving gaps of 8.
  m_ok.Create(this, {c.right - 2 * (kMarge + 80), y, c.right - kMarge - 88, y + 24}, ui::IDOK, "OK");
  m_annuler.Create(this, {c.right - kMarge - 80, y, c.right - kMarge, y + 24}, ui::IDCANCEL, "Cancel");
  // Opened on the preselected folder's parent with that folder selected, as long as it lies
  // under the root; else on the root.
  const std::string pre = m_preselection.empty() ? std::string() : Dossier(m_preselection);
  // The root itself is excluded because opening its parent would leave the allowed tree.
  if (!pre.empty() && pre != m_racine && Dans(pre, m_racine) && base::FolderExists(pre)) {
    Ouvrir(Parent(pre));
    const std::string nom = pre.substr(pre.find_last_of('/') + 1);
    // A folder that Ouvrir leaves out, such as one whose name starts with a dot, is not found
    // here; the parent is then shown with nothing selected.
    for (size_t i = 0; i < m_noms.size(); ++i)
      if (m_noms[i] == nom) Selectionner(int(i));
  } else {
    Ouvrir(m_racine);
  }
  SetFocus();
  return false;
}

void CNavigateurDossiers::Ouvrir(const std::string& dossier) {
  // Every change of folder passes through this test, so a path outside the root opens the root
  // instead.
  m_courant = Dans(dossier, m_racine) ? dossier : m_racine;
  m_noms.clear();
  std::error_code ec;
  // The error-code forms keep a file system failure from throwing: an unreadable folder gives an
  // empty list, and an error on the way keeps the names read so far.
  for (fs::directory_iterator it(m_courant, fs::directory_options::skip_permission_denied, ec), fin; !ec && it != fin;
       it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    std::error_code e2;
    if (!nom.empty() && nom[0] != '.' && it->is_directory(e2)) m_noms.push_back(nom);
  }
  std::sort(m_noms.begin(), m_noms.end(), [](const std::string& a, const std::string& b) {
    const std::string la = EnMinuscules(a), lb = EnMinuscules(b);
    // Names that differ only in case fall back to a byte comparison, so "Cours" comes before
    // "cours" and the order does not depend on how the folder was read.
    return la != lb ? la < lb : a < b;
  });
  m_selection = -1;
  m_premiere = 0;
  m_haut.EnableWindow(m_courant != m_racine);
  Invalidate(true);
}

void CNavigateurDossiers::Remonter() {
  if (m_courant == m_racine) return;
  const std::string ancien = m_courant;
  Ouvrir(Parent(m_courant));
  // The folder just left is selected again in its parent, so going up and then pressing Right
  // returns to it.
  const std::string nom = ancien.substr(ancien.find_last_of('/') + 1);
  for (size_t i = 0; i < m_noms.size(); ++i)
    if (m_noms[i] == nom) Selectionner(int(i));
}

void CNavigateurDossiers::Selectionner(int i) {
  // Callers may pass a row outside the list: with 5 names, 7 becomes 4 and -2 becomes 0. The empty
  // list is handled apart, since std::clamp needs a lower bound no greater than the upper one.
  m_selection = m_noms.empty() ? -1 : std::clamp(i, 0, int(m_noms.size()) - 1);
  Defiler();
  Invalidate(false);
}

void CNavigateurDossiers::Defiler() {
  if (m_selection < 0) return;
  const int n = LignesVisibles();
  // Scrolls just far enough: with 11 visible rows and row 0 on top, selecting row 12 makes 2 the
  // first row, so 12 is the last one in view.
  if (m_selection < m_premiere) m_premiere = m_selection;
  else if (m_selection >= m_premiere + n) m_premiere = m_selection - n + 1;
}

gfx::Rect CNavigateurDossiers::RectListe() const {
  const gfx::Rect c = GetClientRect();
  return {kMarge, kHautListe, c.right - kMarge, c.bottom - kBasListe};
}

// A client height of 260 leaves a list 180 high; less the frame that is 178, or 11 whole rows of
// 16. The minimum of 1 keeps the scrolling sums valid in a tiny window.
int CNavigateurDossiers::LignesVisibles() const { return std::max(1, (RectListe().Height() - 2) / kHauteurLigne); }

gfx::Rect CNavigateurDossiers::RectLigne(int i) const {
  const gfx::Rect l = RectListe();
  const int y = l.top + 1 + (i - m_premiere) * kHauteurLigne;
  return {l.left + 1, y, l.right - 1, y + kHauteurLigne};
}

int CNavigateurDossiers::LigneSous(gfx::Point p) const {
  const gfx::Rect l = RectListe();
  if (!l.Contains(p)) return -1;
  const int i = m_premiere + (p.y - l.top - 1) / kHauteurLigne;
  // The partial row painted at the bottom is refused, as is the blank space below the last name.
  return i >= 0 && i < int(m_noms.size()) && i < m_premiere + LignesVisibles() ? i : -1;
}

void CNavigateurDossiers::OnPaint() {
  ui::PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  const gfx::Color noir = gfx::RGB(0, 0, 0), blanc = gfx::RGB(255, 255, 255);
  ui::PaintText(c, {kMarge, 4, GetClientRect().right - kMarge, 22}, m_titre, noir);
  ui::PaintText(c, {kMarge, 22, GetClientRect().right - kMarge, kHautListe - 2}, m_courant, gfx::RGB(0, 0, 128));
  const gfx::Rect l = RectListe();
  c.FillSolidRect(l, blanc);
  c.FrameRect(l, gfx::Brush::Solid(noir));
  gfx::Canvas lignes(c);
  lignes.IntersectClip(l.Inflate(-1, -1));
  // One row more than fits is drawn, and the clip cuts it at the frame, so the strip under the
  // last whole row is not left blank.
  for (int i = m_premiere; i < int(m_noms.size()) && i < m_premiere + LignesVisibles() + 1; ++i) {
    const gfx::Rect r = RectLigne(i);
    const bool choisi = i == m_selection;
    if (choisi) lignes.FillSolidRect(r, gfx::RGB(0, 0, 128));
    ui::PaintText(lignes, r.Inflate(-4, 0), m_noms[size_t(i)], choisi ? blanc : noir);
  }
}

bool CNavigateurDossiers::PreTranslateMessage(ui::MSG* msg) {
  // The browser's own keys, whichever button has the focus.
  if (msg->message == ui::WM_KEYDOWN) {
    switch (int(msg->wParam)) {
      case ui::VK_UP: case ui::VK_DOWN: case ui::VK_LEFT: case ui::VK_RIGHT: case ui::VK_BACK:
      case ui::VK_HOME: case ui::VK_END:
        // These keys are handled before the base class sees them; others, such as Return and
        // Escape, go on to it.
        OnKeyDown(ui::UINT(msg->wParam), 1, 0);
        return true;
      default: break;
    }
  }
  return Dialog::PreTranslateMessage(msg);
}

void CNavigateurDossiers::OnKeyDown(ui::UINT vk, ui::UINT, ui::UINT) {
  switch (int(vk)) {
    // With nothing selected, Up and Down both pick the first row, since -1 + 1 is also 0.
    case ui::VK_UP: Selectionner(m_selection < 0 ? 0 : m_selection - 1); break;
    case ui::VK_DOWN: Selectionner(m_selection + 1); break;
    case ui::VK_HOME: Selectionner(0); break;
    case ui::VK_END: Selectionner(int(m_noms.size()) - 1); break;
    case ui::VK_RIGHT:
      if (m_selection >= 0) Ouvrir(Joindre(m_courant, m_noms[size_t(m_selection)]));
      break;
    case ui::VK_LEFT:
    case ui::VK_BACK: Remonter(); break;
    default: break;
  }
}

void CNavigateurDossiers::OnLButtonDown(ui::UINT, gfx::Point p) {
  const int i = LigneSous(p);
  if (i >= 0) Selectionner(i);
}

void CNavigateurDossiers::OnLButtonDblClk(ui::UINT, gfx::Point p) {
  const int i = LigneSous(p);
  if (i >= 0) Ouvrir(Joindre(m_courant, m_noms[size_t(i)]));
}

bool CNavigateurDossiers::OnMouseWheel(ui::UINT, int delta, gfx::Point) {
  const int max = std::max(0, int(m_noms.size()) - LignesVisibles());
  // One notch of 120 moves three rows: from first row 5, a delta of 120 gives 2. The selection
  // stays put and may scroll out of view.
  m_premiere = std::clamp(m_premiere - delta / 120 * 3, 0, max);
  Invalidate(false);
  return true;
}

bool CNavigateurDossiers::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  if (ui::UINT(ui::LOWORD(w)) == IDC_HAUT) {
    Remonter();
    return true;
  }
  return Dialog::OnCommand(w, l);
}

void CNavigateurDossiers::OnOK() {
  m_choix = m_selection >= 0 ? Joindre(m_courant, m_noms[size_t(m_selection)]) : m_courant;
  EndDialog(ui::IDOK);
}

// ------------------------------------------------------------------ the picker

bool CDirDialog::Parcourir(ui::Window* owner) {
  if (!base::FolderExists(m_strRoot.empty() ? std::string("/") : m_strRoot)) return false;
  CNavigateurDossiers nav(m_strRoot, m_strTitle, m_strPath);
  // A cancelled run returns before any member changes, so m_strPath still holds the folder given.
  if (nav.DoModal(owner) != ui::IDOK || nav.GetChoix().empty()) return false;
  m_iImageIndex = nav.GetSelection();
  m_strPath = nav.GetChoix();
  return true;
}

std::string ChoisirDossier(ui::Window* parent, const std::string& dossier) {
  CDirDialog d;
  d.m_strPath = dossier;
  return d.Parcourir(parent) ? d.m_strPath : dossier;
}
