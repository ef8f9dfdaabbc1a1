/*
 * Shows the questions of a course as horizontal strips of thumbnails and lets the user pick one.
 * Loading the skin leads to `PostCharger`, which reads the background and the strip places, then
 * to `AfficherBandes`, which builds the strips as they are needed and shows those from
 * `m_nPremiere` on. A click goes from the strip to the screen's `OnControle`, which records the
 * question and posts a command; `GetContexte` then describes the choice. Strips borrow the
 * screen's background sprite, so they are rebuilt whenever it is replaced. Questions count from 0
 * inside the screen and from 1 in contexts and file names.
 */
#include "content/slides/Diaporama.h"

#include <algorithm>
#include <exception>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include <cstdio>
#include "platform/gfx/Picture.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Teintes.h"
#include "screens/tabs/UserException.h"
#include "screens/vue/BoutonDeSprite.h"

namespace {
std::function<CourseIndex*()>& FournisseurCours() {
  // A local static exists from its first use, whatever the start-up order of other globals. It is
  // empty until `SetCoursDiaporama` fills it, and `Cours` then returns null.
  static std::function<CourseIndex*()> f;
  return f;
}

// Palette table 3 as the quantizer's target.
std::vector<gfx::RgbQuad> Table3() {
  // Stays empty when table 3 does not exist; `CBande::Charger` then leaves the image's palette
  // alone.
  std::vector<gfx::RgbQuad> t;
  if (const TablePalette* p = TablePalettes::Instance().Table(3))
    for (const gfx::PaletteEntry& e : *p) t.push_back(gfx::RgbQuad::From(e.ToColor()));
  return t;
}

// The format must take a string, then an integer. "L%sB%02d" with "10" and 1 gives "L10B01"; the
// result is cut at 63 characters.
std::string Nom(const char* format, const std::string& s, int n) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, format, s.c_str(), n);
  return tampon;
}

gfx::Img Lire(const std::string& fichier) {
  gfx::Img img;
  try {
    gfx::AnyDecoder::Read(img, fichier);
  } catch (const std::exception&) {
    // Turns whatever the decoder throws into one exception type that carries the file name, so the
    // strip code has a single type to catch.
    base::FileException::Throw(base::FileException::genericException, fichier);
  }
  return img;
}
}  // namespace

void SetCoursDiaporama(std::function<CourseIndex*()> cours) { FournisseurCours() = std::move(cours); }

// ---------------------------------------------------------------------------- strips

CBande::Geometrie CBande::GeometriePour(int largeurEcran) {
  const int largeur = largeurEcran > 640 ? 830 : 530;
  const int cellule = largeurEcran > 640 ? 90 : 56;
  // The gap is the width left over after the cells, shared equally among them; whole division may
  // leave a few pixels unused at the right.
  return {largeur, cellule, (largeur - kParBande * cellule) / kParBande};
}

gfx::Rect CBande::Cellule(const Geometrie& g, int k, int hauteurFond) {
  // Half a gap stands before the first cell and a whole one between cells, which centres the row.
  // Vertically, a 90-pixel cell on a background 110 high starts at 10.
  const int gauche = g.ecart / 2 + k * (g.cellule + g.ecart);
  const int haut = (hauteurFond - g.cellule) / 2;
  return {gauche, haut, gauche + g.cellule, haut + g.cellule};
}

// Prepares a strip of `n` cells, `premier` being the index of its first question, from 0. It uses
// the course's ready-made strip image if that can be read, else composes one from the thumbnails.
// `fond` is kept but not owned, so it must outlive the strip; it may be null, and the height is
// then that of a cell.
void CBande::Charger(CSprite* fond, int bande, int premier, int n, int selection, int profondeur,
                     const std::string& dossierImages, const std::string& resolution, int largeurEcran) {
  m_pFond = fond;
  const Geometrie g = GeometriePour(largeurEcran);
  const int hauteurFond = fond ? fond->GetRect(false).Height() : g.cellule;
  m_cellules.clear();
  for (int k = 0; k < n; ++k) m_cellules.push_back(Cellule(g, k, hauteurFond));
  m_pleines.assign(size_t(n), false);
  const std::string dossier = base::ResolvePath(dossierImages);
  const std::string prepare =
      gfx::AnyDecoder::LookForFile(base::JoinPath(dossier, Nom("L%sB%02d", resolution, bande + 1)));
  bool prete = false;
  if (!prepare.empty()) {
    // The course's own strip: shown as it is; a damaged one is made again from the thumbnails.
    try {
      m_image = Lire(prepare);
      prete = !m_image.IsEmpty();
    } catch (const base::FileException&) {
      prete = false;
    }
    // The cells of a ready-made strip are all marked filled, without looking at what the image
    // contains.
    if (prete) m_pleines.assign(size_t(n), true);
  }
  if (!prete) {
    // The image is only as high as a cell, not as the background; `Dessiner` adds the cells' top
    // when it copies it.
    m_image.Create(g.largeur, g.cellule, profondeur);
    std::vector<gfx::RgbQuad> table;
    if (profondeur <= 8) {
      table = Table3();
      if (!table.empty()) m_image.SetPalette(table);
    }
    // Between the thumbnails the strip shows the background's own colour.
    gfx::Color couleur = gfx::RGB(255, 255, 255);
    if (const gfx::Img* f = fond ? fond->GetImage() : nullptr; f && !f->IsEmpty() && !m_cellules.empty()) {
      // Samples the background at the first cell's top left corner, held inside the image in case
      // it is smaller; white remains if no colour can be read.
      const gfx::Color c = f->GetColor(std::min(f->GetWidth() - 1, m_cellules.front().left),
                                       std::min(f->GetHeight() - 1, m_cellules.front().top));
      if (c != gfx::CLR_INVALID) couleur = c;
    }
    // Asked for after the palette is set, since at 8 bits or less a pixel holds a palette index
    // rather than a colour.
    const uint32_t valeur = m_image.ValueOf(couleur);
    for (int y = 0; y < m_image.GetHeight(); ++y)
      for (int x = 0; x < m_image.GetWidth(); ++x) m_image.SetValue(x, y, valeur);
    for (int j = 0; j < n; ++j) {
      // File numbers start at 1: with `premier` 0, the third cell (`j` = 2) looks for "003_320".
      const std::string f =
          gfx::AnyDecoder::LookForFile(base::JoinPath(dossier, Nom("%s%03d_320", "", premier + j + 1)));
      // Questions without a picture are normal: the cell stays empty.
      if (f.empty()) continue;
      // A thumbnail that cannot be read leaves its cell empty too.
      gfx::Img image;
      try {
        image = Lire(f);
      } catch (const base::FileException&) {
        continue;
      }
      if (image.IsEmpty()) continue;
      // At 8 bits the picture takes the nearest colours of palette table 3.
      if (image.GetBitsPerPixel() != profondeur || profondeur <= 8) image = image.ConvertTo(profondeur, table);
      // The longer side fills the cell, the other keeps the proportions; centred.
      int l = g.cellule, h = g.cellule;
      // A 320 x 200 picture in a 90-pixel cell becomes 90 x 56 and is placed 17 pixels down. `max`
      // keeps a very long, thin picture at least one pixel thick.
      if (image.GetWidth() >= image.GetHeight()) h = std::max(1, image.GetHeight() * g.cellule / image.GetWidth());
      else l = std::max(1, image.GetWidth() * g.cellule / image.GetHeight());
      const gfx::Rect c = m_cellules[size_t(j)];
      // `c.left` counts but `c.top` does not, because the image begins at the cells' top edge.
      const int x = c.left + (g.cellule - l) / 2, y = (g.cellule - h) / 2;
      m_image.Scale({x, y, x + l, y + h}, image, image.GetRect());
      m_pleines[size_t(j)] = true;
    }
  }
  m_nSelection = selection;
}

void CBande::SetVue(CBufferView* vue) {
  // The window is created on the first call, as a child of the view; if that fails, the exception
  // leaves before the strip is attached.
  if (!IsCreated() && !Create(vue, {0, 0, 10, 10}, 0, "Bande", true)) throw CUserException("strip window");
  CInterfaceControle::SetVue(vue);
}

int CBande::Detacher() { return CInterfaceControle::Detacher(); }

void CBande::Dessiner(const gfx::Rect& r) {
  if (!m_pVue || !IsWindowVisible()) return;
  // Draws into the strip's own target if it has one, else into the view's buffer.
  CDibDC* dc = m_pDC ? m_pDC : m_pVue->GetBuffer();
  if (!dc) return;
  const gfx::Rect place = GetRectInParent();
  if (r.Intersect(place).IsEmpty()) return;
  const gfx::Point o = m_pVue->GetOrigine();
  // Subtracting the sprite's own position puts its top left corner exactly on the strip's,
  // wherever the sprite was placed in the skin.
  if (m_pFond) m_pFond->Dessiner(dc, {o.x + place.left - m_pFond->GetRect(false).left, o.y + place.top - m_pFond->GetRect(false).top}, &r);
  if (m_cellules.empty() || m_image.IsEmpty()) return;
  // Stops at the last cell, so a strip with few questions shows no more than those, even if its
  // image is wider.
  const int droite = std::min(m_cellules.back().right, m_image.GetWidth());
  const int haut = m_cellules.front().top;
  dc->BitBlt(o.x + place.left, o.y + place.top + haut, droite, std::min(m_image.GetHeight(), m_cellules.front().Height()),
             m_image, 0, 0);
  // -1 means that the current slide is not in this strip.
  if (m_nSelection >= 0 && m_nSelection < int(m_cellules.size())) {
    gfx::Rect c = m_cellules[size_t(m_nSelection)].Offset({o.x + place.left, o.y + place.top});
    c = {c.left - 1, c.top - 1, c.right + 2, c.bottom + 2};
    // The current slide in the look's colour of the current item.
    gfx::Pen avant = dc->SelectPen(gfx::Pen{gfx::PS_SOLID, 2, teinte::Palette(teinte::kSoleil)});
    // A hollow brush leaves the thumbnail visible inside the frame. The former brush and pen are
    // put back because the buffer is shared with the rest of the view.
    gfx::Brush fond = dc->SelectBrush(gfx::Brush::Hollow());
    dc->Rectangle(c);
    dc->SelectBrush(fond);
    dc->SelectPen(avant);
  }
}

int CBande::CelluleAuPoint(gfx::Point p) const {
  // `p` is in the strip's own coordinates; a point in a gap or above the cells gives -1.
  for (size_t k = 0; k < m_cellules.size(); ++k)
    if (m_cellules[k].Contains(p)) return int(k);
  return -1;
}

void CBande::OnLButtonDown(ui::UINT, gfx::Point p) {
  const int k = CelluleAuPoint(p);
  // Cells without a picture answer too, so a question that has none can still be chosen.
  if (k >= 0 && m_pVue) m_pVue->OnControle(this, k);
}

void CBande::OnMouseMove(ui::UINT, gfx::Point p) {
  // Remembered for `OnSetCursor`, which shows the same shape again and returns true so that
  // default handling does not replace it.
  m_nCurseur = CelluleAuPoint(p) >= 0 ? 3 : 0;
  CurseurGlobal().SetType(m_nCurseur);
}

bool CBande::OnSetCursor(ui::Window*, ui::UINT, ui::UINT) {
  CurseurGlobal().Afficher(m_nCurseur);
  return true;
}

// ---------------------------------------------------------------------------- the screen

VLS_IMPLEMENT_SERIAL(CDiaporama, CVueSprite, 1)

CDiaporama::CDiaporama() : CVueSprite(kNom, kGabaritDefaut) {}

CDiaporama::~CDiaporama() {
  for (auto& b : m_bandes)
    if (b->IsCreated()) b->DestroyWindow();
}

// Questions up to 25 give strip 0; `max` catches the negative results of small numbers.
int CDiaporama::PremiereBandePour(int q) { return std::max(0, (q - 25) / CBande::kParBande); }

std::string CDiaporama::GetTitre() { return ChargerChaine(kTitre); }

std::string CDiaporama::GetFichierSkin() {
  if (BaseConfig* config = ConfigEcran()) return config->GetFichierEcran(kNom);
  return BaseConfig().GetFichierEcran(kNom);
}

CourseIndex* CDiaporama::Cours() { return FournisseurCours() ? FournisseurCours()() : nullptr; }

gfx::Rect CDiaporama::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  // Drawing is held while the skin loads; both the normal path and the exception path release it,
  // so the calls stay paired.
  Geler();
  gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(GetFichierSkin());
  } catch (...) {
    Degeler();
    throw;  // the main window says which file and goes home
  }
  Degeler();
  return r;
}

void CDiaporama::PostCharger(CStorage& stockage) {
  CStream flux;
  flux.Ouvrir(stockage, std::to_string(kFond));
  // The element's kind byte and place come first.
  flux.Seek(9, cfb::StreamFile::begin);
  m_pFond = std::make_unique<CSprite>(kFond);
  m_pFond->LireZBmp(flux, true);
  for (int i = 0; i < kVisibles; ++i) m_places[i] = stockage.LireRectElement(kPlaces[i]);
  // Old strips still point to the background that was just replaced, so they are all made again.
  // The places must have been read by now, as the strips are moved onto them.
  AfficherBandes(true);
}

// With `reconstruire` every strip is discarded first; otherwise strips already built are reused
// and only shown, hidden or moved.
void CDiaporama::AfficherBandes(bool reconstruire) {
  if (reconstruire) {
    for (auto& b : m_bandes) {
      if (b->IsCreated()) b->DestroyWindow();
      auto& c = m_controles;
      // The control list holds plain pointers, so each strip is taken out of it before `clear`
      // frees the strips.
      c.erase(std::remove(c.begin(), c.end(), static_cast<CInterfaceControle*>(b.get())), c.end());
    }
    m_bandes.clear();
  }
  CourseIndex* cours = Cours();
  const int n = cours ? cours->GetNbQuestions() : 0;
  BaseConfig* config = ConfigEcran();
  const std::string resolution = config ? config->GetResolution() : "10";
  const int largeur = config ? config->GetLargeurEcran() : 1024;
  const std::string images = cours ? cours->GetDossierCours() + "IMAGE\\" : std::string();
  const int profondeur = m_pDC ? m_pDC->GetImage().GetBitsPerPixel() : 16;
  int restants = n;
  size_t i = 0;
  // Starts from strip 0, not from the first visible one, so that a strip's index in `m_bandes` is
  // also its number in the course. `restants` is the number of questions from strip `i` to the
  // end, which makes the last strip shorter.
  for (; int(i) - m_nPremiere <= kVisibles - 1 && restants > 0; ++i, restants -= CBande::kParBande) {
    if (i >= m_bandes.size()) {
      auto b = std::make_unique<CBande>();
      const int nb = std::min(restants, CBande::kParBande);
      // The selection relative to this strip; outside 0 to `nb` - 1 it belongs to another strip
      // and is passed as -1.
      const int sel = m_nSelection - CBande::kParBande * int(i);
      // Loaded before it joins the screen: a strip that cannot be read is never one of its controls.
      b->Charger(m_pFond.get(), int(i), CBande::kParBande * int(i), nb, sel >= 0 && sel < nb ? sel : -1, profondeur,
                 images, resolution, largeur);
      AjouterControle(b.get());
      b->Placer(m_pDC, 0, 0, 0, 0, m_origine.x, m_origine.y);
      m_bandes.push_back(std::move(b));
    }
    CBande& b = *m_bandes[i];
    if (int(i) >= m_nPremiere) {
      b.MoveWindow(m_places[size_t(int(i) - m_nPremiere)]);
      b.ShowWindow(ui::SW_SHOW);
    } else {
      b.ShowWindow(ui::SW_HIDE);
    }
  }
  // After moving back, strips built further on still exist and have to be hidden.
  for (; i < m_bandes.size(); ++i) m_bandes[i]->ShowWindow(ui::SW_HIDE);
  if (!m_bandes.empty() && m_pDC) m_pDC->AppliquerPalette(3, this);
  // Active only while questions remain after the last visible strip. `OnCmdMsg` limits the move
  // only at 0, so this state marks the other end.
  if (CBoutonDeSprite* b = GetBouton(kSuivantes)) b->ForcerActif(n > (m_nPremiere + kVisibles) * CBande::kParBande);
  if (CBoutonDeSprite* b = GetBouton(kPrecedentes)) b->ForcerActif(m_nPremiere != 0);
  gfx::Rect tout = m_places[0];
  for (const gfx::Rect& p : m_places) tout = tout.Union(p);
  Invalider(tout);
  Rafraichir();
}

bool CDiaporama::OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) {
  if (int(id) == kPrecedentes || int(id) == kSuivantes) {
    if (!cmd) {
      m_nPremiere += int(id) == kSuivantes ? 1 : -1;
      m_nPremiere = std::max(0, m_nPremiere);
      AfficherBandes(false);
    }
    // State queries are answered here as well, so the base class does not touch the activity set
    // by `AfficherBandes`.
    return true;
  }
  return CVueSprite::OnCmdMsg(id, cmd);
}

void CDiaporama::OnControle(CInterfaceControle* element, int code) {
  // Only the visible strips are searched, as only they can be clicked. `code` is the cell within
  // the strip, and the strip's number supplies the questions before it.
  for (int i = m_nPremiere; i < m_nPremiere + kVisibles && i < int(m_bandes.size()); ++i) {
    if (m_bandes[size_t(i)].get() != element) continue;
    m_nSelection = code + CBande::kParBande * i;
    PosterCommande(int(kCommandeDialogue));
    return;
  }
}

void CDiaporama::SetContexte(CContexte* contexte) {
  if (!contexte) return;
  if (contexte->IsQuestion() || contexte->IsLocution() || contexte->IsMessage() || contexte->IsQuestionGenerale()) {
    // From the context's numbering to an index: question 30 selects 29. A null context or one of
    // another type leaves selection and scrolling as they were.
    m_nSelection = contexte->GetQuestion() - 1;
    m_nPremiere = PremiereBandePour(contexte->GetQuestion());
  }
}

CContexte* CDiaporama::GetContexte() {
  if (m_nSelection < 0) return nullptr;
  // The reverse of `SetContexte`: index 29 gives question 30. Each call creates a new object that
  // belongs to the caller; with nothing selected the result is null.
  auto* c = new CContexte(m_nSelection + 1);
  c->SetType(CContexte::typeQuestionGenerale);
  c->SetQuestion(m_nSelection + 1);
  return c;
}
