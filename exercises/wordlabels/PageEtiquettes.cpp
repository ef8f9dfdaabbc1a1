/*
 * Turns mouse actions on word labels into answers and has them judged. The mouse handlers pass
 * page points to Presser, Deplacer, Relacher and DoubleClic, which change the label array;
 * Repeindre then sends the rectangles the array reports as changed to the screen. A label that was
 * dropped or toggled goes through Commencer and then TestComplet, which compares the array with
 * m_ordre and issues the solution or check command. CheckAnswer and ShowSolution record, score and
 * close the exercise through hooks that the derived page supplies. The flags m_bTire, m_bCurseur,
 * m_bMarques and m_bDoubleClic carry the mouse state from one event to the next.
 */
#include "exercises/wordlabels/PageEtiquettes.h"

#include <utility>

#include "coursedata/lang/ResourceStrings.h"
#include "exercises/labels/DessinEtiquettes.h"
#include "exercises/page/DessinPage.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"

namespace {
constexpr unsigned kTexteCleManquante = 4752;
constexpr int kCurseurPrise = 2;
}  // namespace

CPageEtiquettes::CPageEtiquettes() : m_police(TheTablePolices()[13]) {}

CPageEtiquettes::~CPageEtiquettes() { FinCurseur(); }

bool CPageEtiquettes::EstDroiteAGauche(const CPolice& police) {
  const uint8_t jeu = police.GetLogFont().lfCharSet;
  return jeu == 177 || jeu == 178;
}

void CPageEtiquettes::MessageCleManquante(const std::string& cle) const {
  MessageTitre(GetFichierExercice(),
               ChargerChaine(kTexteCleManquante) + "\n\n[Type" + std::to_string(GetType()) + "]\n" + cle,
               msgbox::MB_OK, 1);
}

// Answer {2, -1, 0} gives 2, 255, 0 with avecVides and 2, 0 without. Only the first form tells
// which place was empty.
std::vector<uint8_t> CPageEtiquettes::OctetsReponse(bool avecVides) const {
  std::vector<uint8_t> octets;
  for (int32_t i : Etiquettes().GetAnswer()) {
    if (i >= 0)
      octets.push_back(uint8_t(i));
    else if (avecVides)
      octets.push_back(255);
  }
  return octets;
}

// ---- drawing

void CPageEtiquettes::DessinerZone(const gfx::Rect* r) {
  CTypeBase::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  // The labels are in page coordinates; the page lies at its origin in the back buffer.
  {
    // The inner scope ends this object before the sprites are drawn, since they receive m_origine
    // themselves. A second one then serves the labels, which come last and so lie on top.
    CDessinPage dessin(*this, *m_pDC, zone);
    DessinerCadres(*m_pDC, zone);
  }
  // The end picture lies over the frames.
  for (int id : {kSpriteReussi, kSpriteSolution})
    if (CSprite* s = GetSprite(id)) s->Dessiner(m_pDC, m_origine, &zone);
  CDessinPage dessin(*this, *m_pDC, zone);
  DessinerEtiquettes(Etiquettes(), *m_pDC, m_police);
}

void CPageEtiquettes::Repeindre() {
  for (gfx::Rect r : Etiquettes().PrendreARepeindre()) {
    // The focus frame and the marks may reach a pixel past the label.
    r.left -= 2, r.top -= 2, r.right += 2, r.bottom += 2;
    Invalider(r);
  }
}

// ---- cursor

void CPageEtiquettes::FinCurseur() {
  // The flag pairs each temporary cursor with a single end, so the destructor, Arreter and the
  // judging code can all call this without knowing whether one is set.
  if (!m_bCurseur) return;
  m_bCurseur = false;
  CurseurGlobal().FinTemporaire();
}

bool CPageEtiquettes::Arreter() {
  if (m_bTire) {
    m_bTire = false;
    // A stop in mid drag gives the mouse back only if the page still holds it, as another window
    // may have taken the capture.
    if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  }
  FinCurseur();
  return CTypeBase::Arreter();
}

// ---- mouse

void CPageEtiquettes::Commencer() {
  if (m_nEtat == esMontre) SetState(esCommence);
  UpdateControls();
}

void CPageEtiquettes::TestComplet() {
  if (IsFinished()) return;
  bool complet = false;
  const bool juste = Etiquettes().IsRight(m_ordre, complet);
  if (juste && complet) {
    FinCurseur();
    OnSolution();
  } else if (complet) {
    // Set before the check command, so that the next press finds the flag and clears the colours.
    m_bMarques = true;
    OnCheck();
  }
  Repeindre();
}

void CPageEtiquettes::CheckAnswer() {
  EnregistrerReponse();
  const bool juste = Etiquettes().MarkAnswer(m_ordre);
  Repeindre();
  if (!juste) return;
  UnloadRecognition();
  m_fScoreBrut = Etiquettes().GetScore(m_ordre);
  SetState(esReussi);
  EnregistrerFin();
}

void CPageEtiquettes::ShowSolution() {
  // The answer is recorded and scored before the array shows the solution; afterwards the array
  // would no longer hold just what the learner placed.
  EnregistrerReponse();
  UnloadRecognition();
  // The labels placed so far are scored; those never placed do not count.
  m_fScoreBrut = Etiquettes().GetScore(m_ordre);
  FinCurseur();
  const bool juste = Etiquettes().ShowSolution(m_ordre);
  Repeindre();
  SetState(juste ? esReussi : esSolution);
  EnregistrerFin();
}

void CPageEtiquettes::Presser(gfx::Point p) {
  CTrackerArray& a = Etiquettes();
  if (m_bMarques && m_nEtat != esReussi) {
    a.ResetColours();
    InvaliderTout();
    m_bMarques = false;
  }
  if (!Deplacable()) {
    a.SelectAt(p);
  } else if (a.BeginDrag(p) >= 0) {
    m_bTire = true;
    // With the mouse captured, moves and the release reach the page even outside its window, so a
    // drag cannot be left hanging.
    SetCapture();
  } else {
    a.Select(-1);
  }
  // A label chosen drops the word chosen in the texts: one selection at a time.
  if (a.GetSelected() >= 0)
    if (CFenTexte* f = m_fenetres.GetSelection()) {
      f->Deselectionner(true);
      m_fenetres.SetSelection(nullptr);
    }
  Repeindre();
}

void CPageEtiquettes::Deplacer(gfx::Point p) {
  if (m_bTire) {
    Etiquettes().MoveDrag(p);
    Repeindre();
    return;
  }
  if (!Deplacable()) return;
  // Over a label: its focus frame and the grab cursor.
  const bool sur = Etiquettes().UpdateHover(p);
  Repeindre();
  if (sur && !m_bCurseur) {
    m_bCurseur = true;
    CurseurGlobal().SetTemporaire(kCurseurPrise);
  } else if (!sur) {
    FinCurseur();
  }
}

void CPageEtiquettes::Relacher(gfx::Point p) {
  // The release that ends a double click belongs to it: it is not one more attempt.
  const bool finDoubleClic = std::exchange(m_bDoubleClic, false);
  if (m_bTire) {
    m_bTire = false;
    if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
    const bool bouge = Etiquettes().EndDrag(p);
    Repeindre();
    // A label put back where it was neither begins the exercise nor counts as an attempt.
    if (bouge && !IsFinished()) {
      Commencer();
      TestComplet();
    }
    return;
  }
  if (m_fenetres.GetSelection()) Etiquettes().Select(-1);
  Repeindre();
  // Each release on a complete wrong answer counts as another attempt.
  if (!finDoubleClic) TestComplet();
}

void CPageEtiquettes::DoubleClic(gfx::Point p) {
  (void)p;
  // Set ahead of the early returns, because the release follows in any case and must find the
  // flag. DoubleClic runs the completion test itself, so a second one on release would count the
  // same answer twice.
  m_bDoubleClic = true;
  if (IsFinished() || !Deplacable()) return;
  const int l = Etiquettes().GetSelected();
  if (!Etiquettes().IndexValide(l)) return;
  Etiquettes().ToggleAnswer(l);
  Repeindre();
  Commencer();
  TestComplet();
}

void CPageEtiquettes::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  Presser(p);
  CTypeBase::OnLButtonDown(flags, p);
}

void CPageEtiquettes::OnLButtonUp(ui::UINT flags, gfx::Point p) {
  // Relacher clears m_bTire, so the value is copied first; otherwise one release would be handled
  // twice. Without a drag the base class goes first, and Relacher then sees the text selection as
  // the base class left it.
  const bool tire = m_bTire;
  if (tire) Relacher(p);
  CTypeBase::OnLButtonUp(flags, p);
  if (!tire) Relacher(p);
}

void CPageEtiquettes::OnLButtonDblClk(ui::UINT flags, gfx::Point p) {
  DoubleClic(p);
  CTypeBase::OnLButtonDblClk(flags, p);
}

void CPageEtiquettes::OnMouseMove(ui::UINT flags, gfx::Point p) {
  Deplacer(p);
  CTypeBase::OnMouseMove(flags, p);
}
