// The crossword window's face: fitting to a font, painting, picking words, typing letters.
#include <algorithm>

#include "coursedata/lang/Latin1.h"
#include "exercises/crossword/MotsCroises.h"
#include "platform/base/CodePage.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"

namespace {

constexpr gfx::Color kBlanc = gfx::RGB(255, 255, 255);
constexpr gfx::Color kClair = gfx::RGB(192, 192, 192);
constexpr gfx::Color kOmbre = gfx::RGB(128, 128, 128);
constexpr gfx::Color kSombre = gfx::RGB(0, 0, 0);
// The current word in the look's colour of the current item, light enough for its letters.
constexpr gfx::Color kCourant = teinte::Palette(teinte::kSoleilClair);
constexpr int kCurseurMain = 3;

// One-pixel frame: `hautGauche` on the top and left lines, `basDroite` on the bottom and right.
void Cadre(gfx::Canvas& dc, const gfx::Rect& r, gfx::Color hautGauche, gfx::Color basDroite) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  dc.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, hautGauche);
  dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, hautGauche);
  dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, basDroite);
  dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, basDroite);
}

gfx::Rect Reduit(const gfx::Rect& r, int n) { return {r.left + n, r.top + n, r.right - n, r.bottom - n}; }

// The raised edge (light then white over dark then grey) and the sunken one, two pixels each.
void BordSaillant(gfx::Canvas& dc, const gfx::Rect& r) {
  Cadre(dc, r, kClair, kSombre);
  Cadre(dc, Reduit(r, 1), kBlanc, kOmbre);
}
void BordCreux(gfx::Canvas& dc, const gfx::Rect& r) {
  Cadre(dc, r, kOmbre, kBlanc);
  Cadre(dc, Reduit(r, 1), kSombre, kClair);
}

// A filled triangle whose base is the left (or top) side of `r` and whose tip is `pointe`.
void Triangle(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point pointe, bool depuisGauche, gfx::Color c) {
  if (depuisGauche) {
    const int etendue = std::max(1, pointe.x - r.left);
    for (int x = r.left; x <= pointe.x; ++x) {
      const int t = x - r.left;
      const int haut = r.top + (pointe.y - r.top) * t / etendue;
      const int bas = r.bottom - (r.bottom - 1 - pointe.y) * t / etendue;
      dc.FillSolidRect({x, haut, x + 1, std::max(bas, haut + 1)}, c);
    }
  } else {
    const int etendue = std::max(1, pointe.y - r.top);
    for (int y = r.top; y <= pointe.y; ++y) {
      const int t = y - r.top;
      const int gauche = r.left + (pointe.x - r.left) * t / etendue;
      const int droite = r.right - (r.right - 1 - pointe.x) * t / etendue;
      dc.FillSolidRect({gauche, y, std::max(droite, gauche + 1), y + 1}, c);
    }
  }
}

}  // namespace

void FenMotsCroises::Ajuster(const gfx::Rect& zone, const CPolice* police) {
  m_pPolice = police;
  int descent = 0;
  m_nAscent = m_nLargeurMoyenne = 0;
  if (police) {
    m_nAscent = police->GetAscent();
    descent = police->GetDescent();
    if (police->GetFace()) m_nLargeurMoyenne = police->GetFace()->GetMetrics().aveCharWidth;
  }
  m_nLargeurCase = m_nLargeurMoyenne + 8;
  m_nHauteurCase = m_nAscent + 2 * descent + 4;
  m_nLargeurCase = m_nHauteurCase = std::max(m_nLargeurCase, m_nHauteurCase);
  const int w = m_nLargeurCase * m_nColonnes + 2 * kMarge;
  const int h = m_nHauteurCase * m_nLignes + 2 * kMarge;
  MoveWindow(zone.left + (zone.Width() - w) / 2, zone.top + (zone.Height() - h) / 2, w, h, true);
}

gfx::Rect FenMotsCroises::RectCase(int x, int y) const {
  return {x * m_nLargeurCase + kMarge, y * m_nHauteurCase + kMarge, (x + 1) * m_nLargeurCase + kMarge,
          (y + 1) * m_nHauteurCase + kMarge};
}

void FenMotsCroises::InvaliderCase(int x, int y) {
  if (!IsCreated()) return;
  gfx::Rect r = RectCase(x, y);
  InvalidateRect(&r, false);
}

void FenMotsCroises::InvaliderCases(const gfx::Rect& cases) {
  if (!IsCreated() || cases.IsEmpty()) return;
  gfx::Rect r{cases.left * m_nLargeurCase + kMarge, cases.top * m_nHauteurCase + kMarge,
              cases.right * m_nLargeurCase + kMarge, cases.bottom * m_nHauteurCase + kMarge};
  InvalidateRect(&r, false);
}

bool FenMotsCroises::OnEraseBkgnd(gfx::Canvas&) { return true; }

void FenMotsCroises::OnPaint() {
  ui::PaintDC dc(this);
  Dessiner(dc.Canvas());
}

void FenMotsCroises::Dessiner(gfx::Canvas& dc) {
  BordSaillant(dc, GetClientRect());
  for (int y = 0; y < m_nLignes; ++y)
    for (int x = 0; x < m_nColonnes; ++x) {
      const gfx::Rect r = RectCase(x, y);
      if (!dc.RectVisible(r)) continue;
      BordCreux(dc, r);
      const gfx::Rect dedans = Reduit(r, 2);
      if (m_solution(x, y) == kNoir) {
        dc.FillSolidRect(dedans, gfx::PALETTERGB(0, 0, 0));
        continue;
      }
      const bool courant = x >= m_rectCourant.left && x < m_rectCourant.right && y >= m_rectCourant.top &&
                           y < m_rectCourant.bottom;
      dc.FillSolidRect(dedans, courant ? kCourant : gfx::PALETTERGB(255, 255, 255));
      // The cursor's triangle goes under the letter, which it must never hide.
      if (x == m_nCurseurX && y == m_nCurseurY)
        Triangle(dc, dedans, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, m_bHorizontalCourant, kBlanc);
      const char lettre = m_nSolutionAffichee ? m_solution(x, y) : m_reponse(x, y);
      if (m_pPolice && lettre != ' ' && lettre != kNoir) {
        const std::string texte(1, lettre);
        const int lx = dedans.left + (dedans.Width() - m_pPolice->Largeur(texte)) / 2;
        const int ly = dedans.top + (dedans.Height() - m_pPolice->GetHauteur()) / 2;
        m_pPolice->Dessiner(dc, lx, ly, texte, 0, m_couleurs(x, y));
      }
    }
}

bool FenMotsCroises::Choisir(gfx::Point p, bool horizontal) {
  if (m_nLargeurCase <= 0 || m_nHauteurCase <= 0) return true;  // not fitted yet
  const int x = (p.x - kMarge) / m_nLargeurCase;
  const int y = (p.y - kMarge) / m_nHauteurCase;
  if (!DansGrille(x, y)) return true;
  const Definition& def = m_definitions(x, y);
  bool sens = horizontal;
  int mot = horizontal ? def.horizontal : def.vertical;
  if (mot < 0) {
    mot = horizontal ? def.vertical : def.horizontal;
    sens = !horizontal;
  }
  if (mot < 0 || size_t(mot) >= m_mots.size()) return true;
  if (mot == m_nMotCourant && sens == m_bHorizontalCourant) {
    if (x == m_nCurseurX && y == m_nCurseurY) {
      const int autre = sens ? def.vertical : def.horizontal;
      if (autre >= 0 && horizontal == m_bHorizontalCourant) return false;
    } else {
      InvaliderCase(m_nCurseurX, m_nCurseurY);
      m_nCurseurX = x;
      m_nCurseurY = y;
      InvaliderCase(x, y);
    }
    return true;
  }
  InvaliderCases(m_rectCourant);
  m_nMotCourant = mot;
  m_bHorizontalCourant = sens;
  m_rectCourant = RectMot(m_mots[size_t(mot)]);
  m_nCurseurX = x;
  m_nCurseurY = y;
  InvaliderCases(m_rectCourant);
  Annoncer();
  return true;
}

// Keys pick cells by their number; a cell outside the grid is no pick (a point left of the grid
// would still divide down to column 0).
void FenMotsCroises::ChoisirCase(int x, int y) {
  if (!DansGrille(x, y)) return;
  Choisir({x * m_nLargeurCase + kMarge + m_nLargeurCase / 2, y * m_nHauteurCase + kMarge + m_nHauteurCase / 2},
          m_bHorizontalCourant);
}

void FenMotsCroises::Taper(int c, int repetitions, int pas, bool tester) {
  if (m_nSolutionAffichee) return;
  c = MajusculeLatin1(c & 0xFF) & 0xFF;
  if (tester && IsRefuse(c)) return;
  // With no word the cursor rests on a black cell, which never takes a letter.
  if (!IsCaseLettre(m_nCurseurX, m_nCurseurY)) return;
  for (int i = 0; i < repetitions; ++i) {
    m_reponse(m_nCurseurX, m_nCurseurY) = char(c);
    m_couleurs(m_nCurseurX, m_nCurseurY) = gfx::PALETTERGB(0, 0, 0);
    InvaliderCase(m_nCurseurX, m_nCurseurY);
    const int nx = m_nCurseurX + (m_bHorizontalCourant ? pas : 0);
    const int ny = m_nCurseurY + (m_bHorizontalCourant ? 0 : pas);
    if (!DansGrille(nx, ny)) break;
    if (IsCaseLettre(nx, ny)) {
      m_nCurseurX = nx;
      m_nCurseurY = ny;
      InvaliderCase(nx, ny);
    }
  }
  if (IsComplet() && GetParent()) GetParent()->SendMessage(ui::WM_COMMAND, kCommandeSolution, 0);
}

bool FenMotsCroises::PreTranslateMessage(ui::MSG* msg) {
  if (msg->message == ui::WM_CHAR) {
    // The kit gives the character as a code point; the grid holds Windows-1252 bytes.
    const uint32_t cp = uint32_t(msg->wParam);
    int c = -1;
    if (cp < 0x80) {
      c = int(cp);
    } else if (cp < 0x10000) {
      const std::string b = base::FromUtf16(1252, std::u16string(1, char16_t(cp)));
      if (b.size() == 1 && b != "?") c = static_cast<unsigned char>(b[0]);
    }
    if (c > 0) Taper(c, ui::LOWORD(uintptr_t(msg->lParam)), 1, true);
    return true;
  }
  if (msg->message == ui::WM_KEYDOWN) {
    const MotCroise* mot =
        m_nMotCourant >= 0 && size_t(m_nMotCourant) < m_mots.size() ? &m_mots[size_t(m_nMotCourant)] : nullptr;
    switch (int(msg->wParam)) {
      case ui::VK_BACK: Taper(' ', 1, -1, false); return true;
      case ui::VK_DELETE: Taper(' ', 1, 0, false); return true;
      case ui::VK_HOME:
        if (mot) ChoisirCase(m_rectCourant.left, m_rectCourant.top);
        return true;
      case ui::VK_END:
        if (mot) ChoisirCase(m_rectCourant.right - 1, m_rectCourant.bottom - 1);
        return true;
      case ui::VK_LEFT: ChoisirCase(m_nCurseurX - 1, m_nCurseurY); return true;
      case ui::VK_RIGHT: ChoisirCase(m_nCurseurX + 1, m_nCurseurY); return true;
      case ui::VK_UP: ChoisirCase(m_nCurseurX, m_nCurseurY - 1); return true;
      case ui::VK_DOWN: ChoisirCase(m_nCurseurX, m_nCurseurY + 1); return true;
      default: break;
    }
  }
  return ui::Window::PreTranslateMessage(msg);
}

void FenMotsCroises::OnLButtonDown(ui::UINT, gfx::Point p) {
  SetFocus();
  if (!Choisir(p, m_bHorizontalCourant)) Choisir(p, !m_bHorizontalCourant);
}

void FenMotsCroises::OnMouseMove(ui::UINT, gfx::Point p) {
  bool lettre = false;
  // Moves reach the window outside it too while it holds the hand (below).
  if (m_nLargeurCase > 0 && m_nHauteurCase > 0 && GetClientRect().Contains(p) && p.x >= kMarge && p.y >= kMarge)
    lettre = IsCaseLettre((p.x - kMarge) / m_nLargeurCase, (p.y - kMarge) / m_nHauteurCase);
  CurseurTenu(lettre);
}

void FenMotsCroises::CurseurTenu(bool tenu) {
  if (tenu) {
    CurseurGlobal().SetTemporaire(kCurseurMain);
    m_bCurseurTenu = true;
    // While the hand is held the window takes the mouse, so that it hears the pointer leave
    // however fast it goes: a move that skips the grid's edge would otherwise go to the page.
    if (!GetCapture()) SetCapture();
  } else if (m_bCurseurTenu) {
    m_bCurseurTenu = false;
    CurseurGlobal().FinTemporaire();
    if (GetCapture() == this) ReleaseCapture();
  }
}

void FenMotsCroises::OnCaptureChanged(ui::Window* next) {
  if (next != this) CurseurTenu(false);
}
