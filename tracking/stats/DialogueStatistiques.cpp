/*
 * Shows the learner's progress as bars and a total score, and lets the learner replay the dialogue
 * or reset the results. Placer loads the skin, PostCharger reads the text and legend rectangles
 * from it, and Activer makes the fonts and one StatInfo per row of TableBarres. A bar stores no
 * counts: it calls its row's function at each drawing, so a repaint is enough to show new results.
 * The score is different: it is read once, in the constructor, and must be set by hand after a
 * reset.
 */
#include "tracking/stats/DialogueStatistiques.h"

#include <algorithm>
#include <cstdio>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStorage.h"
#include "platform/base/FileException.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Texte.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tracking/recorder/SuiviEleve.h"

VLS_IMPLEMENT_SERIAL(CDialogueStatistiques, CVueSprite, 1)

bool ResultatsReinitialises = false;

namespace {

ISessionDialogue* g_session = nullptr;

constexpr gfx::Color kNoir = CDialogueStatistiques::kCouleurTexte, kBlanc = teinte::kBlanc;

// A copy of interface font 0 at a point size scaled to the screen width.
std::unique_ptr<CPolice> Police(int points) {
  // A copy, so that changing the size leaves the shared font of the table as it is.
  auto p = std::make_unique<CPolice>(TheTablePolices()[0]);
  p->SetTaille(points, true);
  return p;
}

// `texte` laid out in `r` (alignment 0 left, 1 centred, 2 right; word-wrapped unless on one line).
void Ecrire(gfx::Canvas& dc, const CPolice* police, const std::string& texte, const gfx::Rect& r, int alignement,
            bool plusieursLignes, gfx::Color couleur, bool centrerVerticalement = false) {
  // A null font is accepted because the screen's fonts exist only once Activer has run; until then
  // the text is skipped.
  if (!police || !police->IsValide() || texte.empty() || r.IsEmpty()) return;
  CTexte t;
  // The layout is never lower than the font: a 10-pixel rectangle with a 14-pixel font is laid out
  // 14 high and may run past its bottom.
  t.SetMiseEnPage(r.Width(), std::max(r.Height(), police->GetHauteur()), false, alignement, centrerVerticalement,
                  plusieursLignes);
  t.SetPolice(*police);
  t.SetCouleurs(couleur, CTexte::kAucuneCouleur, CTexte::kAucuneCouleur);
  t.Composer(texte, police, 0, false);
  t.Dessiner(dc, r.left, r.top);
}

// The buffer's canvas at the screen's client coordinates, clipped to `r`.
gfx::Canvas Toile(CDibDC& dib, const CBufferView& vue, const gfx::Rect& r) {
  gfx::Canvas dc(dib);
  const gfx::Point o = dib.GetOrigin(), v = vue.GetOrigine();
  // Both origins are added, the same shift PeindreBarre makes by hand for its pixels; the clip
  // comes after it because `r` is in client coordinates.
  dc.SetOrigin({o.x + v.x, o.y + v.y});
  dc.IntersectClip(r);
  return dc;
}

// The bar picture into the screen's buffer within `clip` (client coordinates): its dark pixels
// take the colour of the part they stand in (green below `hautVert`, red below `hautRouge`, the
// light shade of "not yet" above), its white ones leave the background. Pixel by pixel rather
// than by raster operations, which on the 8-bit sets worked on palette indices and painted the
// white of the picture too.
void PeindreBarre(CDibDC& dib, const CBufferView& vue, const CSprite& barre, const gfx::Rect& clip, int hautVert,
                  int hautRouge) {
  const gfx::Img* source = barre.GetImage();
  if (!source || source->IsEmpty()) return;
  gfx::Img& img = dib.GetImage();
  const gfx::Rect image = barre.GetRect(false);
  const gfx::Point o = dib.GetOrigin(), v = vue.GetOrigine();
  const gfx::Rect zone = image.Intersect(clip);
  const uint32_t vert = img.ValueOf(CDialogueStatistiques::kVert), rouge = img.ValueOf(CDialogueStatistiques::kRouge),
                 pasEncore = img.ValueOf(CDialogueStatistiques::kPasEncore);
  for (int y = zone.top; y < zone.bottom; ++y) {
    // Green is tested first, so the tops must satisfy hautRouge <= hautVert for red to show. With
    // tops at 170 and 120, row 170 is green, row 169 red and row 119 not yet.
    const uint32_t teinte = y >= hautVert ? vert : y >= hautRouge ? rouge : pasEncore;
    const int by = y + o.y + v.y;
    // `clip` bounds the row in client coordinates only; once shifted, it can still fall outside
    // the buffer.
    if (by < 0 || by >= img.GetHeight()) continue;
    for (int x = zone.left; x < zone.right; ++x) {
      const int bx = x + o.x + v.x;
      if (bx < 0 || bx >= img.GetWidth()) continue;
      const gfx::Color c = source->GetColor(x - image.left, y - image.top);
      if (c == gfx::CLR_INVALID) continue;
      // Dark means a mean below 128: a pixel of (127, 128, 128) adds up to 383 and is painted, one
      // of (128, 128, 128) reaches 384 and leaves the background.
      if (gfx::GetRValue(c) + gfx::GetGValue(c) + gfx::GetBValue(c) < 3 * 128) img.SetValue(bx, by, teinte);
    }
  }
}

}  // namespace

void SetSessionDialogue(ISessionDialogue* s) { g_session = s; }
ISessionDialogue* GetSessionDialogue() { return g_session; }

// --- one bar

StatInfo::StatInfo(BarreStatistique ligne, const CPolice* label, const CPolice* nombre, int hauteurNombre,
                   CDialogueStatistiques* ecran)
    : m_ligne(std::move(ligne)),
      m_nHauteurNombre(hauteurNombre),
      m_pPoliceLabel(label),
      m_pPoliceNombre(nombre),
      m_pEcran(ecran) {}

StatInfo::~StatInfo() = default;

bool StatInfo::Charger(CBufferView*, CStorage& stockage) {
  m_pImage.reset(LireSprite(stockage, m_ligne.element));
  const gfx::Rect image = m_pImage->GetRect(false);
  const gfx::Rect modele = stockage.LireRectElement(CDialogueStatistiques::kGabaritLabel);
  // The template gives the label's size and its distance below the picture, and the label is
  // centred on the bar. A picture from 100 to 140 with its bottom at 200 and a template 60 wide,
  // from 5 to 25 in height, give left 100 + (40 - 60) / 2 = 90, top 205 and bottom 225.
  const int gauche = image.left + (image.Width() - modele.Width()) / 2;
  m_rectLabel = {gauche, modele.top + image.bottom, gauche + modele.Width(), modele.bottom + image.bottom};
  m_nLargeurLabel = image.Width();
  return true;
}

StatInfo::Parts StatInfo::Calculer() const {
  Parts p;
  if (m_ligne.valeurs) {
    m_ligne.valeurs(p.bas, p.milieu, p.total);
  } else {
    p.total = 100, p.milieu = 80, p.bas = 30;
  }
  // Without a course total the items met stand for the whole: counts of 3, 5 and 0 become 3 of 5,
  // and red reaches the top. If that is 0 too, the return below avoids a division by zero.
  if (p.total < 1) p.total = p.milieu;
  if (!m_pImage) return p;
  const gfx::Rect image = m_pImage->GetRect(false);
  p.hautVert = p.hautRouge = image.bottom;
  if (p.total < 1) return p;
  const double h = image.bottom - image.top;
  // For a picture from 100 to 200 and counts 30, 80 and 100, the tops are 170 and 120. Truncation
  // rounds up the screen at positive coordinates, so 1 item of 300 (199.67, hence 199) still gets
  // one row.
  const int hautVert = int(image.bottom - double(p.bas) / p.total * h);
  const int hautRouge = int(image.bottom - double(p.milieu) / p.total * h);
  p.vert = {image.left, hautVert, image.right, image.bottom};
  p.rouge = {image.left, hautRouge, image.right, hautVert};
  p.hautVert = hautVert;
  p.hautRouge = hautRouge;
  return p;
}

void StatInfo::Nombre(gfx::Canvas& dc, int valeur, const gfx::Rect& r) {
  char s[16];
  std::snprintf(s, sizeof s, "%d", valeur);
  if (m_pPoliceNombre && m_pPoliceNombre->IsValide()) m_pPoliceNombre->Dessiner(dc, r.left, r.top, s, 0, kNoir);
}

void StatInfo::Dessiner(const gfx::Rect& r) {
  CBufferView* vue = GetVue();
  if (!vue || !m_pDC || !m_pImage) return;
  const gfx::Rect image = m_pImage->GetRect(false);
  gfx::Canvas dc = Toile(*m_pDC, *vue, r);
  // Extended upwards by one number's height, because the total is written above the picture.
  if (r.Intersects({image.left, image.top - m_nHauteurNombre, image.right, image.bottom})) {
    const Parts p = Calculer();
    PeindreBarre(*m_pDC, *vue, *m_pImage, r, p.hautVert, p.hautRouge);
    if (p.total != 0) {
      const int h = m_nHauteurNombre;
      gfx::Rect total{image.left, image.top - h, image.right, image.top};
      Nombre(dc, p.total, total);
      gfx::Rect milieu = total;
      if (p.milieu != p.total) {
        milieu = {image.left, p.hautRouge - h, image.right, p.hautRouge};
        // Numbers are placed from the top down and pushed below the one before. With the picture's
        // top at 100 and numbers 12 high, the total takes 88 to 100; a red top at 105 would give
        // 93 to 105, which moves to 100 to 112.
        if (milieu.Intersects(total)) milieu = milieu.Offset(0, total.bottom - milieu.top);
        Nombre(dc, p.milieu, milieu);
      }
      if (p.bas != p.milieu) {
        gfx::Rect bas{image.left, p.hautVert - h, image.right, p.hautVert};
        // Compared with the place the middle number finally took, or with the total's when both
        // counts are equal and only one was written.
        if (bas.Intersects(milieu)) bas = bas.Offset(0, milieu.bottom - bas.top);
        Nombre(dc, p.bas, bas);
      }
    }
  }
  if (r.Intersects(m_rectLabel))
    Ecrire(dc, m_pPoliceLabel, ChargerChaine(m_ligne.texte), m_rectLabel, 1, true, kNoir);
}

// --- the screen

CDialogueStatistiques::CDialogueStatistiques() : CVueSprite("Synth", kGabarit) {
  if (CSuiviEleve* s = GetSuiviEleve()) m_nScore = s->GetScoreTotal();
}

CDialogueStatistiques::~CDialogueStatistiques() {
  // m_controles belongs to the base and holds plain pointers; they are taken out before m_barres
  // frees the bars, or the base's destructor would find them dangling.
  for (auto& b : m_barres) std::erase(m_controles, b.get());
}

std::vector<BarreStatistique> CDialogueStatistiques::TableBarres(CSuiviEleve* suivi) {
  std::vector<BarreStatistique> t;
  // The functions keep the plain pointer and run at each drawing, so the recorder must outlive the
  // bars made from this table.
  auto exercice = [suivi](int type) {
    return [suivi, type](int& bas, int& milieu, int& total) {
      bas = milieu = total = 0;
      if (!suivi) return;
      IListeExercicesSuivi& l = suivi->GetExercices();
      bas = l.CompterResultats(6, type);
      // Counts are cumulative, as Calculer expects: results of 4 for code 6 and 3 for code 5 give
      // bas 4 and milieu 7.
      milieu = bas + l.CompterResultats(5, type);
      total = l.CompterResultats(0, type);
    };
  };
  t.push_back({3133, 5074, exercice(2)});
  t.push_back({3136, 5077, exercice(5)});
  t.push_back({3137, 5078, exercice(7)});
  t.push_back({3138, 5079, exercice(9)});
  auto dialogue = [suivi](int genre) {
    return [suivi, genre](int& bas, int& milieu, int& total) {
      bas = milieu = total = 0;
      if (suivi) suivi->GetSuiviDialogue().GetStatistiques(genre, bas, milieu, total);
    };
  };
  auto prononciation = [suivi](int genre) {
    return [suivi, genre](int& bas, int& milieu, int& total) {
      bas = milieu = total = 0;
      if (suivi) suivi->GetSuiviPrononciation().GetStatistiques(genre, bas, milieu, total);
    };
  };
  t.push_back({3141, 5082, dialogue(1)});
  t.push_back({3142, 5083, dialogue(2)});
  t.push_back({3143, 5084, prononciation(1)});
  t.push_back({3144, 5085, prononciation(2)});
  return t;
}

std::string CDialogueStatistiques::GetTitre() { return ChargerChaine(kTexteTitre); }

gfx::Rect CDialogueStatistiques::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX,
                                        int origineY) {
  const gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  std::string fichier = m_strFichierSkin;
  if (fichier.empty()) {
    BaseConfig defaut;
    BaseConfig* c = ConfigEcran();
    fichier = (c ? c : &defaut)->GetFichierEcran(m_pszNom);
  }
  Charger(fichier);
  ActiverRevoir();
  return r;
}

void CDialogueStatistiques::ActiverRevoir() {
  ISessionDialogue* s = GetSessionDialogue();
  bool existe = false;
  try {
    // An exception while looking for the session counts as no session, and the button is disabled.
    existe = s && s->Existe();
  } catch (...) {
  }
  if (CBoutonDeSprite* b = GetBouton(kRevoir)) b->SetActif(existe);
}

void CDialogueStatistiques::PostCharger(CStorage& stockage) {
  CVueSprite::PostCharger(stockage);
  // Emptied first because DessinerZone pairs each rectangle with kTitres by index; a second load
  // would otherwise run past that table.
  m_rectsTitres.clear();
  for (const auto& t : kTitres) m_rectsTitres.push_back(stockage.LireRectElement(t[0]));
  for (int i = 0; i < 4; ++i) m_rectsLegende[i] = stockage.LireRectElement(kLegendes[i]);
  m_rectScore = stockage.LireRectElement(kRectScore);
  m_rectLabelScore = stockage.LireRectElement(kRectLabelScore);
}

bool CDialogueStatistiques::Activer() {
  // Old bars go before the fonts are replaced, since they point to both the fonts and this
  // screen's control list.
  for (auto& b : m_barres) std::erase(m_controles, b.get());
  m_barres.clear();
  // The legend larger than the labels, which must fit the width of a bar's column; a line of the
  // legend holds it (at 11 points it was higher than its line and the 1024 sets drew no legend).
  m_pPoliceLabel = Police(7);
  m_pPoliceNombre = Police(9);
  m_pPoliceTitre = Police(11);
  m_pPoliceLegende = Police(9);
  m_pPoliceScore = Police(19);
  m_pPoliceLabelScore = Police(9);
  const int hauteur = m_pPoliceNombre->IsValide() ? m_pPoliceNombre->GetHauteur() : 0;
  for (auto& ligne : TableBarres(GetSuiviEleve())) {
    m_barres.push_back(std::make_unique<StatInfo>(std::move(ligne), m_pPoliceLabel.get(), m_pPoliceNombre.get(),
                                                  hauteur, this));
    AjouterControle(m_barres.back().get());
    // Made after the screen was placed and its skin read: the bar is placed and reads its picture now.
    if (m_pDC) {
      const gfx::Rect place = GetRectInParent();
      m_barres.back()->Placer(m_pDC, place.left, place.top, place.right, place.bottom, m_origine.x, m_origine.y);
    }
    if (GetStockage().IsOpen()) m_barres.back()->Charger(this, GetStockage());
  }
  const bool r = CVueSprite::Activer();
  InvaliderTout();
  return r;
}

// Gives a place only once the replay was asked for; leaving the screen in another way yields null.
CContexte* CDialogueStatistiques::GetContexte() { return m_bRevoir ? new CContexteSynthese(1) : nullptr; }

void CDialogueStatistiques::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  gfx::Canvas dc = Toile(*m_pDC, *this, zone);
  for (size_t i = 0; i < m_rectsTitres.size(); ++i)
    Ecrire(dc, m_pPoliceTitre.get(), ChargerChaine(unsigned(kTitres[i][1])), m_rectsTitres[i], 1, true, kBlanc, true);
  // Legend: three lines in the fourth rectangle, beside the red and green samples.
  const gfx::Rect& l = m_rectsLegende[3];
  // Integer division can leave up to two pixels unused at the bottom: a height of 40 gives lines
  // of 13, ending at 39.
  const int h = l.Height() / 3;
  for (int i = 0; i < 3; ++i)
    Ecrire(dc, m_pPoliceLegende.get(), ChargerChaine(kTextesLegende[i]),
           {l.left, l.top + i * h, l.right, l.top + (i + 1) * h}, 2, false, kNoir);
  dc.FillSolidRect(m_rectsLegende[1], kRouge);
  dc.FillSolidRect(m_rectsLegende[0], kVert);
  dc.FillSolidRect(m_rectsLegende[2], kPasEncore);
  Ecrire(dc, m_pPoliceLabelScore.get(), ChargerChaine(kTexteScore), m_rectLabelScore, 2, false, kCouleurTexte);
  char score[16];
  std::snprintf(score, sizeof score, "%3d", m_nScore);
  Ecrire(dc, m_pPoliceScore.get(), score, m_rectScore, 0, false, kCouleurScore);
}

bool CDialogueStatistiques::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  if (id == kRevoir || id == kReinitialiser) {
    // With a cmdUi the call only asks about the command, so it is claimed without being run;
    // ActiverRevoir sets the replay button's state.
    if (!cmdUi) {
      if (id == kRevoir) OnRevoirDialogue();
      else OnReinitialiser();
    }
    return true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

void CDialogueStatistiques::OnRevoirDialogue() {
  // Set before the command is posted, so that GetContexte already returns the replay's place when
  // the command is handled.
  m_bRevoir = 1;
  PosterCommande(int(kCommandeDialogue));
}

void CDialogueStatistiques::OnReinitialiser() {
  // Any answer other than OK leaves the results and the session untouched.
  if (MessageTitreIdTexte("", kTexteConfirmation, msgbox::MB_OKCANCEL) != msgbox::IDOK) return;
  Geler();
  ResultatsReinitialises = true;
  CSuiviEleve* suivi = GetSuiviEleve();
  try {
    if (suivi) suivi->GetExercices().Reinitialiser();
    if (ISessionDialogue* s = GetSessionDialogue()) s->Supprimer();
  } catch (...) {
    // the results are reset even when the session cannot be deleted
  }
  // Written and committed at once, not when the course ends.
  if (suivi) suivi->ReinitialiserResultats();
  m_nScore = 0;
  // Comes after the session's deletion, so that the replay button reflects whether one is left.
  ActiverRevoir();
  InvaliderTout();
  Degeler();
}
