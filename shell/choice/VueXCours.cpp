/*
 * Shows the installed courses as numbered pictures with titles, six places to a page, and opens
 * the one that is clicked. Recharger turns the course list into parallel vectors of pictures,
 * titles and character sets, and Demarrer then builds the sprites and title windows of one page
 * from them. The mouse handlers change m_nSurvole and m_nSelection, and DessinerZone draws the
 * blue and green frames from those two fields. When there are many courses a language button
 * filters the list: m_strLangue is the language shown, m_strLangueCourante the one the selection
 * belongs to. A click leads through ChoisirCours to OuvrirCoursChoisi, and a refusal puts the
 * earlier selection back.
 */
#include "shell/choice/VueXCours.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Quantize.h"
#include "platform/ui/Frame.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/vue/BoutonDeSprite.h"
#include "shell/choice/AppChoixCours.h"
#include "shell/courses/CoursLst.h"
#include "shell/home/AppAccueil.h"
#include "shell/waiting/DialogueAttente.h"

VLS_IMPLEMENT_SERIAL(CVueXCours, CVueSprite, 1)

AppChoixCours* GetAppChoixCours() { return dynamic_cast<AppChoixCours*>(ui::Application::Get()); }

namespace {

constexpr int kCurseurMain = 3;
// The number of the hidden window in which Demarrer measures the titles; it exists only during
// that measure.
constexpr ui::UINT kFenetreMesure = 1280;

// Ignores case byte by byte, for course names, languages and picture paths. The cast to unsigned
// char is needed because std::tolower is undefined for a negative char, such as an accented letter
// in a code page.
bool Egaux(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Rows of three: 10570 10571 10572 above, 10573 10574 10575 below.
constexpr int kDispositions[6][6] = {
    {0}, {0, 2}, {0, 2, 4}, {0, 2, 3, 5}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5},
};

// Falls back to the large layout when there is no configuration; callers only ask whether the
// width is above 640.
int LargeurEcran() {
  BaseConfig* c = ConfigEcran();
  return c ? c->GetLargeurEcran() : 1024;
}

std::string Dossier(const CResumeCours& c) {
  return base::WithTrailingSeparator(base::WithTrailingSeparator(c.GetRacine()) + c.GetNom());
}

}  // namespace

// Without both application interfaces the constructor stops before any list is read. The list
// comes first, then the language mode, then Recharger, which filters by that language.
CVueXCours::CVueXCours() : CVueSprite(kNom, kGabaritDefaut) {
  AppAccueil* app = GetAppAccueil();
  AppChoixCours* choix = GetAppChoixCours();
  if (!app || !choix) return;
  CResumeCours* courant = app->GetCoursCourant();
  // A current course whose folder has gone is dropped and the list is rebuilt. The local pointer
  // is cleared too, so that nothing below reads an entry of the list from before the rebuild.
  if (!courant || !base::FolderExists(Dossier(*courant))) {
    app->ConstruireListeCours();
    app->SetCoursCourant(nullptr);
    courant = nullptr;
  }
  const std::vector<CResumeCours*> tous = choix->GetListeCours().Selectionner("", 0);
  m_nImages = int32_t(tous.size());
  // Above the threshold one language is shown at a time: that of the current course, else that of
  // the first course in the list.
  if (tous.size() > size_t(kSeuilLangues)) {
    m_bModeLangues = true;
    m_strLangue = courant ? courant->GetLangue() : tous.front()->GetLangue();
    m_nBoutonLangue = int32_t(kBoutonLangue + GetIdTexteLangue(m_strLangue));
  }
  m_strLangueCourante = m_strLangue;
  // Recharger has replaced m_nImages with the number of courses that have a picture. A single one
  // leaves nothing to choose, so the screen goes home; the case of none is handled in Activer.
  if (!Recharger() && m_nImages == 1) PosterCommande(int(kAccueil));
  if (m_bModeLangues) ConstruireLangues();
  // Remembers the button the screen opened with; Demarrer colours the selected title green only
  // while that same language is shown.
  m_nBoutonDepart = m_nBoutonLangue;
  m_bMain = false;
}

CVueXCours::~CVueXCours() {
  if (m_bMain) CurseurGlobal().FinTemporaire();
}

std::string CVueXCours::GetTitre() { return ChargerChaine(kTitre); }

// Gives the layout element for picture j of a page of n, or 0 when either is out of range. With
// four pictures, j = 2 reads kDispositions[3][2] = 3, the first place of the lower row, so the
// four stand two above two.
int CVueXCours::RectImage(int n, int j) {
  if (n < 1 || n > kParPage || j < 0 || j >= n) return 0;
  return kPremierRect + kDispositions[n - 1][j];
}

// Tries the pictures from best to last resort. At 16 bits with resolution "10" it looks for
// image/E10Home, then image/L10Home, then image/001_320; below 9 bits the E picture is left out.
// Only the last one sets `reduire`, which makes Demarrer scale it down. An empty path means the
// course has no picture.
CVueXCours::ImageCours CVueXCours::ImageAccueil(const std::string& dossier, int bits, const std::string& resolution) {
  const std::string d = base::WithTrailingSeparator(dossier);
  const char lettre = bits < 9 ? 'L' : 'E';
  auto chercher = [&](char l) { return gfx::AnyDecoder::LookForFile(d + "image/" + l + resolution + "Home"); };
  ImageCours image;
  image.chemin = chercher(lettre);
  if (image.chemin.empty() && lettre == 'E') image.chemin = chercher('L');
  if (image.chemin.empty()) {
    image.chemin = gfx::AnyDecoder::LookForFile(d + "image/001_320");
    image.reduire = !image.chemin.empty();
  }
  return image;
}

CVueXCours::ImageCours CVueXCours::ImagePour(const CResumeCours& cours) const {
  BaseConfig* c = ConfigEcran();
  const int bits = c ? c->GetProfondeurCouleur() : 16;
  const std::string resolution = c ? c->GetResolution() : "10";
  return ImageAccueil(Dossier(cours), bits, resolution);
}

// Recharger numbers the courses in this order and ChoisirCours searches the same list, so both
// must keep using this one filter.
std::vector<CResumeCours*> CVueXCours::CoursMontres() const {
  AppChoixCours* choix = GetAppChoixCours();
  if (!choix) return {};
  return choix->GetListeCours().Selectionner(m_bModeLangues ? m_strLangue : std::string(), 0);
}

// ---- archive

void CVueXCours::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    // The reading half below takes the fields in exactly this order, so a field added here must be
    // added there at the same place.
    ar << m_strLangueCourante << m_strLangue << int32_t(m_bModeLangues ? 1 : 0) << int32_t(m_bListeLangues ? 1 : 0)
       << m_nBoutonLangue << m_nBoutonDepart << m_nImages << m_nImagesPage;
    ar.WriteCount(m_aImages.size());
    for (const ImageCours& i : m_aImages) ar << i.chemin << int32_t(i.reduire ? 1 : 0);
    ar.WriteCount(m_aTitres.size());
    for (const std::string& t : m_aTitres) ar << t;
    // The language list is written only in language mode; the reader relies on the mode flag read
    // earlier to know whether this count follows.
    if (m_bModeLangues) {
      ar.WriteCount(m_aLangues.size());
      for (uint16_t id : m_aLangues) ar << id;
    }
    return;
  }
  // Read whole before anything changes: a damaged entry leaves the screen as it was.
  std::string courante, montree;
  int32_t mode = 0, liste = 0, bouton = 0, depart = 0, images = 0, page = 0;
  ar >> courante >> montree >> mode >> liste >> bouton >> depart >> images >> page;
  std::vector<ImageCours> entrees(size_t(ar.ReadCount(5)));
  for (ImageCours& i : entrees) {
    int32_t reduire = 0;
    ar >> i.chemin >> reduire;
    i.reduire = reduire != 0;
  }
  std::vector<std::string> titres(size_t(ar.ReadCount(1)));
  for (std::string& t : titres) ar >> t;
  std::vector<uint16_t> langues;
  if (mode) {
    langues.resize(size_t(ar.ReadCount(2)));
    for (uint16_t& id : langues) ar >> id;
  }
  m_strLangueCourante = courante;
  m_strLangue = montree;
  m_bModeLangues = mode != 0;
  m_bListeLangues = liste != 0;
  m_nBoutonLangue = bouton;
  m_nBoutonDepart = depart;
  m_nImages = images;
  m_nImagesPage = page;
  m_aImages = std::move(entrees);
  m_aTitres = std::move(titres);
  m_aLangues = std::move(langues);
  // An index under the mouse means nothing for the pictures just read.
  m_nSurvole = -1;
}

// ---- the course pages

// The titles' font in the character set of title `i`'s course: a title is in its own course's
// code page, which need not be the current course's (a Greek course among Latin ones).
CPolice CVueXCours::PoliceDuTitre(size_t i) const {
  // Works on a copy, so the size shared by all titles stays in m_pPolice, which must have been set
  // before the call. A title with no recorded character set keeps that of m_pPolice.
  CPolice police(*m_pPolice);
  if (i < m_aCharsetsTitres.size() && m_aCharsetsTitres[i] != police.GetCharset()) police.SetCharset(m_aCharsetsTitres[i]);
  return police;
}

// Fills the three vectors in step, so one index serves picture, title and character set, and finds
// the current course among them. Returns false outside language mode when fewer than two pictures
// remain, which tells the caller there is no choice to offer.
bool CVueXCours::Recharger() {
  AppAccueil* app = GetAppAccueil();
  CResumeCours* courant = app ? app->GetCoursCourant() : nullptr;
  m_nSurvole = 0;
  m_nSelection = -1;
  m_aTitres.clear();
  m_aCharsetsTitres.clear();
  m_aImages.clear();
  const std::vector<CResumeCours*> cours = CoursMontres();
  for (size_t k = 0; k < cours.size(); ++k) {
    const CResumeCours& c = *cours[k];
    ImageCours image = ImagePour(c);
    if (image.chemin.empty()) continue;  // still counted in the numbers
    m_aImages.push_back(image);
    if (courant && Egaux(c.GetNom(), courant->GetNom())) {
      m_nSelection = int(m_aImages.size()) - 1;
      m_nBoutonLangue = int32_t(kBoutonLangue + GetIdTexteLangue(c.GetLangue()));
    }
    char numero[16];
    // The number is the place in the course list, not in m_aImages: if the second of three courses
    // has no picture, the titles start with "1. " and "3. ".
    std::snprintf(numero, sizeof numero, "%d. ", int(k + 1));
    m_aTitres.push_back(numero + c.GetTitre());
    m_aCharsetsTitres.push_back(GetCharsetLangue(c.GetIndexLangue()));
  }
  // Opens on the page of the selected course. With 8 pictures and index 7 selected, the page is 7
  // / 6 = 1 and holds 8 - 6 = 2 pictures; with 14 pictures the same page would get 8, which is cut
  // to 6 below.
  m_nPage = m_nSelection >= 0 ? m_nSelection / kParPage : 0;
  m_nSurvole = -1;
  m_nImages = int32_t(m_aImages.size());
  m_nImagesPage = m_nImages - kParPage * m_nPage;
  if (!m_bModeLangues && m_nImages < 2) return false;
  if (m_nImagesPage < 1) m_nImagesPage = m_nImages;
  if (m_nImagesPage > kParPage) m_nImagesPage = kParPage;
  return true;
}

// Drawing stays frozen while the screen's file and the course list are read again, and the catch
// undoes the freeze before passing the error on, so each Geler has its Degeler.
gfx::Rect CVueXCours::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(FichierEcranCourant(kNom));
  } catch (...) {
    Degeler();
    throw;  // the main window says which file and goes home
  }
  if (!Recharger() && m_nImages == 1) PosterCommande(int(kAccueil));
  if (m_bModeLangues) ConstruireLangues();
  Degeler();
  return r;
}

bool CVueXCours::Activer() {
  CVueSprite::Activer();
  // Completes the test made after Recharger, which goes home for exactly one picture.
  if (m_nImages == 0) PosterCommande(int(kAccueil));
  return true;
}

bool CVueXCours::Desactiver() {
  // Otherwise the next Demarrer would find the flag still set and open the language list again.
  m_bListeLangues = false;
  return CVueSprite::Desactiver();
}

// The selection's index counts within the list of m_strLangueCourante. While another language is
// shown, the same index would point at an unrelated course, hence the comparison of languages.
bool CVueXCours::SelectionVisible() const {
  return m_nSelection >= 0 && m_nSelection / kParPage == m_nPage && m_strLangue == m_strLangueCourante;
}

int CVueXCours::Epaisseur() const { return LargeurEcran() <= 640 ? 2 : 5; }

// Rebuilds the page shown: language button or list, page buttons, then pictures and titles. It can
// be called again after each change of page or language, because it first removes what the last
// call placed. Without an open store it changes nothing.
bool CVueXCours::Demarrer() {
  if (!m_bModeLangues && m_nImages < 2) return true;
  if (!m_stockage.IsOpen()) return true;
  Geler();
  if (m_bListeLangues) {
    AfficherLangues();
  } else if (m_bModeLangues && m_aLangues.size() >= 2 && !GetSprite(m_nBoutonLangue)) {
    try {
      ChargerSprite(m_stockage, m_nBoutonLangue);
    } catch (const std::exception&) {
      // a skin without this language's button: the list cannot be opened
    }
  }
  if (m_nImages >= kParPage + 1) {
    // Both buttons are enabled first because the last call may have disabled either at an end of
    // the list.
    for (unsigned id : {kPageSuivante, kPagePrecedente})
      if (CBoutonDeSprite* b = GetBouton(int(id))) b->SetActif(true);
    if (m_nPage == 0)
      if (CBoutonDeSprite* b = GetBouton(int(kPagePrecedente))) b->SetActif(false);
    // True on the last page. With 13 pictures, page 1 gives 6 >= 7, false, and page 2 gives 12 >=
    // 7, true; with 12 pictures, page 1 gives 6 >= 6 and is already the last.
    if (m_nPage * kParPage >= m_nImages - kParPage)
      if (CBoutonDeSprite* b = GetBouton(int(kPageSuivante))) b->SetActif(false);
  } else {
    SupprimerBouton(int(kPageSuivante));
    SupprimerBouton(int(kPagePrecedente));
  }
  // Clears all the places, not just m_nImagesPage of them, since the page shown before may have
  // held more pictures.
  for (int j = 0; j < kParPage; ++j) {
    SupprimerSprite(kPremiereImage + j);
    m_fenetres.SupprimerId(ui::UINT(kPremiereImage + j));
  }

  // One size for every title: the largest at which each fits its window.
  gfx::Rect modele;
  try {
    modele = m_stockage.LireRectElement(kPremierRect);
  } catch (const base::FileException&) {
    modele = {};
  }
  // Each title gets the width of the first place and half its height: a place of 200 x 100 gives
  // 200 x 50.
  const gfx::Rect zoneTitre{0, 0, modele.Width(), modele.Height() / 2};
  m_pPolice = std::make_unique<CPolice>(TheTablePolices()[kPoliceTitres]);
  m_pPolice->SetTaille(kPointsTitres, true);
  if (CFenTexte* mesure = m_fenetres.CreerFenTexte(zoneTitre, kFenetreMesure, this, kPoliceTitres, 1, 1, 0, 1)) {
    mesure->SetVisible(false);
    // The font the window ends with after one title is the starting font for the next, so a size
    // reduced once stays reduced. Going through every title, not only this page's, keeps the size
    // the same from page to page.
    for (size_t i = 0; i < m_aTitres.size(); ++i) {
      const CPolice police = PoliceDuTitre(i);
      mesure->SetTexte(m_aTitres[i], &police, 0, true, nullptr, false);
      m_pPolice = std::make_unique<CPolice>(mesure->GetPolice());
    }
    m_fenetres.Supprimer(mesure);
  }

  const bool palette = m_pDC && m_pDC->GetImage().GetBitsPerPixel() <= 8;
  gfx::Quantize quantiseur;
  if (palette) quantiseur.Init(m_pDC->GetImage().GetPalette());
  const int cote = LargeurEcran() <= 640 ? 120 : 192;
  for (int j = 0; j < m_nImagesPage; ++j) {
    const size_t i = size_t(m_nPage * kParPage + j);
    if (i >= m_aImages.size()) break;
    gfx::Rect place;
    try {
      place = m_stockage.LireRectElement(RectImage(m_nImagesPage, j));
    } catch (const base::FileException&) {
      continue;
    }
    auto sprite = std::make_unique<CSprite>(kPremiereImage + j);
    try {
      if (m_aImages[i].reduire) {
        gfx::Img source;
        gfx::AnyDecoder::Read(source, m_aImages[i].chemin);
        const int w = source.GetWidth(), h = source.GetHeight();
        if (w <= 0 || h <= 0) continue;
        // The longer side becomes `cote` and the other follows in proportion: 640 x 480 with 192
        // gives 192 x 144. The minimum of 1 matters for very flat pictures, where 1000 x 2 would
        // give a height of 0.
        const int lw = w >= h ? cote : std::max(1, w * cote / h);
        const int lh = w >= h ? std::max(1, h * cote / w) : cote;
        auto reduite = std::make_unique<gfx::Img>(lw, lh, 24);
        reduite->Scale(reduite->GetRect(), source, source.GetRect());
        // On a screen of 8 bits or less, the 24-bit result of the scaling must be brought to the
        // palette of the view's image.
        if (palette) *reduite = quantiseur.Apply(*reduite);
        sprite->SetImage(reduite.release(), true);
      } else {
        sprite->ChargerFichier(m_aImages[i].chemin, true);
      }
    } catch (const std::exception&) {
      continue;  // a picture gone or damaged since the lookup: its place stays empty
    }
    // The sprite leaves its unique_ptr only after its picture has loaded, so each `continue` above
    // frees it.
    CSprite* s = sprite.release();
    AjouterSprite(s);
    s->SetPosition(place.TopLeft());
    const gfx::Rect image = s->GetRect(false);
    // The title hangs from the real bottom of the picture, which may be lower or higher than that
    // of its place.
    const gfx::Rect titre{place.left, image.bottom, place.left + modele.Width(), image.bottom + modele.Height() / 2};
    // The title window takes the same number as its sprite; ImageSous, Colorer and the clean-up
    // above rely on it to find the pair.
    if (CFenTexte* f = m_fenetres.CreerFenTexte(titre, ui::UINT(kPremiereImage + j), this, kPoliceTitres, 1, 1, 0, 1)) {
      f->SetCouleurs(kNoir, gfx::CLR_INVALID);
      const CPolice police = PoliceDuTitre(i);
      f->SetTexte(m_aTitres[i], &police, 0, true, nullptr, true);
    }
  }
  AppliquerPalette();
  if (m_nBoutonLangue == m_nBoutonDepart && SelectionVisible()) Colorer(m_nSelection, kVert);
  InvaliderTout();
  Degeler();
  return true;
}

// Takes an index over all the pictures and gives an empty rectangle when it is not on this page:
// index 8 on page 1 is place 8 - 6 = 2, but on page 0 it has none. The frame lies around the
// picture, not over it.
gfx::Rect CVueXCours::RectCadre(int index) const {
  const int j = index - m_nPage * kParPage;
  if (j < 0 || j >= kParPage) return {};
  const CSprite* s = GetSprite(kPremiereImage + j);
  if (!s) return {};
  const int e = Epaisseur();
  return s->GetRect(false).Inflate(e, e);
}

// Colours the title at once but only asks for the frame to be repainted. DessinerZone picks the
// frame's colour from m_nSelection and m_nSurvole, so callers must have those fields in agreement
// with `couleur` by the time the area is painted.
void CVueXCours::Colorer(int index, gfx::Color couleur) {
  const int j = index - m_nPage * kParPage;
  if (j < 0 || j >= kParPage) return;
  if (CFenTexte* f = GetFenTexte(ui::UINT(kPremiereImage + j))) f->SetCouleurs(couleur, gfx::CLR_INVALID);
  Cadre(index, couleur);
}

void CVueXCours::Cadre(int index, gfx::Color) {
  const gfx::Rect r = RectCadre(index);
  // The margin goes beyond the frame itself, so that an old frame is wholly covered by the
  // repaint.
  if (!r.IsEmpty()) Invalider(r.Inflate(8, 8));
}

void CVueXCours::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  if (!m_pDC) return;
  // The test against `r` uses the view's coordinates; the origin is added only for drawing into
  // the image.
  auto cadre = [&](int index, gfx::Color c) {
    const gfx::Rect z = RectCadre(index);
    if (z.IsEmpty() || (r && !r->Intersects(z))) return;
    CDibDC::DessinerBordure(*m_pDC, z.Offset(m_origine), c, Epaisseur());
  };
  if (SelectionVisible()) cadre(m_nSelection, kVert);
  if (m_nSurvole >= 0 && m_nSurvole / kParPage == m_nPage) cadre(m_nSurvole, kBleu);
}

// ---- the mouse

int CVueXCours::ImageSous(gfx::Point p) const {
  // A title counts as part of its picture. The result is a place on the page, to which callers add
  // m_nPage * kParPage. The title's rectangle is in screen coordinates and has to be converted
  // before the test.
  for (int j = 0; j < m_nImagesPage && j < kParPage; ++j) {
    const CSprite* s = GetSprite(kPremiereImage + j);
    if (s && s->GetRect(false).Contains(p)) return j;
    if (const CFenTexte* f = GetFenTexte(ui::UINT(kPremiereImage + j)))
      if (ScreenToClient(f->GetWindowRect()).Contains(p)) return j;
  }
  return -1;
}

// Serves the single button and the open list alike, since languages without a loaded sprite are
// passed over. 0 means no button.
int CVueXCours::BoutonLangueSous(gfx::Point p) const {
  for (uint16_t id : m_aLangues)
    if (const CSprite* s = GetSprite(id))
      if (s->IsVisible() && s->GetRect(false).Contains(p)) return id;
  return 0;
}

void CVueXCours::OnMouseMove(ui::UINT flags, gfx::Point p) {
  CDovraneCursor& curseur = CurseurGlobal();
  // Language buttons win over pictures, which the open list may cover.
  const int j = BoutonLangueSous(p) ? -1 : ImageSous(p);
  if (BoutonLangueSous(p)) {
    if (!curseur.IsAttente() && !m_bMain) {
      curseur.SetTemporaire(kCurseurMain);
      m_bMain = true;
    }
  } else if (j >= 0) {
    const int i = m_nPage * kParPage + j;
    // Nothing changes over the selected course or the picture already under the mouse, which
    // spares a repaint at each move.
    if (!((i == m_nSelection && m_strLangue == m_strLangueCourante) || i == m_nSurvole)) {
      if (m_nSurvole >= 0 && m_nSurvole / kParPage == m_nPage) {
        const int ancien = m_nSurvole;
        m_nSurvole = -1;
        // The picture left behind goes back to green if it is the selected one, else to black.
        // m_nSurvole is cleared first so that its blue frame is not drawn again.
        Colorer(ancien, ancien == m_nSelection && SelectionVisible() ? kVert : kNoir);
      }
      m_nSurvole = i;
      Colorer(i, kBleu);
      if (!m_bMain) {
        if (!curseur.IsAttente()) curseur.SetTemporaire(kCurseurMain);
        m_bMain = true;
      }
    }
  } else {
    if (m_nSurvole >= 0) {
      const int ancien = m_nSurvole;
      m_nSurvole = -1;
      Colorer(ancien, ancien == m_nSelection && SelectionVisible() ? kVert : kNoir);
    }
    if (m_bMain) {
      curseur.FinTemporaire();
      m_bMain = false;
    }
  }
  CVueSprite::OnMouseMove(flags, p);
}

void CVueXCours::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  const int bouton = BoutonLangueSous(p);
  // The same button has two roles: with the list closed it opens it, and with the list open it
  // chooses its language.
  if (!m_bListeLangues && m_bModeLangues && bouton != 0 && bouton == m_nBoutonLangue) {
    AfficherLangues();
    return;
  }
  if (m_bListeLangues && bouton != 0) {
    m_nBoutonLangue = bouton;
    // Undoes the sum made in ConstruireLangues, where a button's number is kBoutonLangue plus the
    // language's text number.
    m_strLangue = GetCodeLangueTexte(unsigned(bouton - kBoutonLangue));
    ChoisirLangue();
    return;
  }
  const int j = ImageSous(p);
  if (j >= 0) {
    // Set from the click itself, because ChoisirCours reads its target from m_nSurvole and the
    // mouse may not have moved over the picture first.
    m_nSurvole = m_nPage * kParPage + j;
    ChoisirCours();
    return;
  }
  CVueSprite::OnLButtonDown(flags, p);
}

// ---- languages

void CVueXCours::ConstruireLangues() {
  m_nBoutonLangue = int32_t(kBoutonLangue + GetIdTexteLangue(m_strLangue));
  m_aLangues.clear();
  AppChoixCours* choix = GetAppChoixCours();
  if (!choix) return;
  CCoursLst& liste = choix->GetListeCours();
  for (int i = 0; i < liste.GetNbLangues(); ++i) {
    const CLangueRsm* l = liste.GetLangue(int16_t(i));
    if (!l) continue;
    const unsigned texte = GetIdTexteLangue(l->GetNom());
    if (texte == 0) continue;  // a language without a name has no button
    const uint16_t id = uint16_t(kBoutonLangue + texte);
    // Keeps the order of the course list and gives languages that share a text number a single
    // button.
    if (std::find(m_aLangues.begin(), m_aLangues.end(), id) == m_aLangues.end()) m_aLangues.push_back(id);
  }
}

gfx::Rect CVueXCours::RectListe() {
  gfx::Rect r;
  try {
    // The list's sprite serves only for its position and row height. It is loaded just for that
    // and removed again, unless it was already there; if it cannot be loaded the rectangle is
    // empty.
    const bool present = GetSprite(kSpriteListe) != nullptr;
    CSprite* s = present ? GetSprite(kSpriteListe) : ChargerSprite(m_stockage, kSpriteListe);
    r = s->GetRect(false);
    if (!present) SupprimerSprite(kSpriteListe);
  } catch (const std::exception&) {
    r = {};
  }
  return r;
}

void CVueXCours::PlacerSpriteLangue(int id, gfx::Point p) {
  CSprite* s = GetSprite(id);
  if (!s) {
    try {
      s = ChargerSprite(m_stockage, id);
    } catch (const std::exception&) {
      return;  // no picture for this language in the skin
    }
  }
  s->SetPosition(p);
}

void CVueXCours::AfficherLangues() {
  m_bListeLangues = true;
  Geler();
  // The single button goes first, since its language appears again as a row of the list.
  SupprimerSprite(m_nBoutonLangue);
  const gfx::Rect zone = RectListe();
  int y = zone.top;
  for (uint16_t id : m_aLangues) {
    PlacerSpriteLangue(id, {zone.left, y});
    // Rows follow one another by the height of the list's sprite: from 100 with a height of 30
    // they stand at 100, 130, 160. A language without a picture still takes up its row.
    y += zone.Height();
  }
  InvaliderTout();
  Degeler();
}

void CVueXCours::ChoisirLangue() {
  m_bListeLangues = false;
  Geler();
  for (uint16_t id : m_aLangues) SupprimerSprite(id);
  PlacerSpriteLangue(m_nBoutonLangue, RectListe().TopLeft());
  // Recharger looks for the current course in the language now shown and sets -1 when it is not
  // there. The old index is put back because it belongs to m_strLangueCourante and is needed when
  // the learner returns to that language.
  const int selection = m_nSelection;
  Recharger();
  m_nSelection = selection;
  m_nSurvole = -1;
  std::vector<int> ids;
  // The numbers are copied first, since SupprimerBouton changes the collection that would be
  // walked.
  for (const CBoutonDeSprite* b : GetBoutons()) ids.push_back(b->GetId());
  for (int id : ids) SupprimerBouton(id);
  // Demarrer deletes the page buttons for a language that fits one page, so they must be loaded
  // again for one that may need several.
  ChargerBoutons(m_stockage);
  Demarrer();
  InvaliderTout();
  Degeler();
}

// ---- the choice

void CVueXCours::ChoisirCours() {
  AppAccueil* app = GetAppAccueil();
  if (!app || m_nSurvole < 0 || size_t(m_nSurvole) >= m_aImages.size()) return;
  // The course is found by its picture's path, because courses without a picture are missing from
  // m_aImages and its indexes do not match those of CoursMontres.
  const std::string chemin = m_aImages[size_t(m_nSurvole)].chemin;
  CResumeCours* trouve = nullptr;
  for (CResumeCours* c : CoursMontres())
    if (Egaux(ImagePour(*c).chemin, chemin)) {
      trouve = c;
      break;
    }
  if (!trouve) return;
  const bool memeLangue = m_strLangue == m_strLangueCourante;
  if (memeLangue && m_nSurvole == m_nSelection) return;

  CResumeCours* avant = app->GetCoursCourant();
  // Copied before the opening; afterwards `avant` is only tested for null and the old course is
  // not read again.
  const std::string langueAvant = avant ? avant->GetLangue() : std::string();
  const std::string langueCouranteAvant = m_strLangueCourante;
  const int ancien = m_nSelection;
  // Must precede the colouring, since SelectionVisible hides the green frame while the two
  // languages differ.
  if (!memeLangue) m_strLangueCourante = m_strLangue;
  m_nSelection = m_nSurvole;
  m_nSurvole = -1;
  // After a change of language, the old index would name a picture of the other list, so nothing
  // is set back to black.
  if (memeLangue && ancien >= 0) Colorer(ancien, kNoir);
  Colorer(m_nSelection, kVert);
  Rafraichir();
  AppChoixCours* choix = GetAppChoixCours();
  if (!OuvrirCoursChoisi(trouve)) {
    // Refused: the course that was open stays the current one, framed again; the refused picture
    // can be tried again.
    Colorer(m_nSelection, kNoir);
    // The index and its language go back together, as SelectionVisible needs both to match.
    m_nSelection = ancien;
    m_strLangueCourante = langueCouranteAvant;
    if (SelectionVisible()) Colorer(m_nSelection, kVert);
    if (choix) choix->AfficherTitreCours();
    InvaliderTout();
    return;
  }
  if (choix) choix->AfficherTitreCours();
  // A course in another language sends the choice command again; otherwise a repaint is enough.
  if (avant && !Egaux(langueAvant, trouve->GetLangue())) {
    PosterCommande(int(kChoixCours));
  } else {
    // The title band shows the new course's title.
    InvaliderTout();
  }
}

bool CVueXCours::OuvrirCoursChoisi(CResumeCours* cours) {
  AppChoixCours* choix = GetAppChoixCours();
  if (!choix || !cours) return false;
  std::unique_ptr<CourseIndex> charge;
  // The worker reads the file and nothing else; every window and the tracking stay here.
  const bool lance = RunInWaitDialog(
      [&](uint32_t) {
        charge = choix->ChargerFichierCours(*cours);
        return charge ? 1 : 0;
      },
      0, THREAD_PRIORITY_NORMAL, this);
  // When the waiting dialog could not run, the file is read here instead. A null result is still
  // passed on, as the next call is the one that tells the learner.
  if (!lance) charge = choix->ChargerFichierCours(*cours);
  if (!choix->OuvrirCoursChoisi(*cours, std::move(charge))) return false;
  // The tracking opens only once the switch has succeeded, so a refused course leaves it alone.
  choix->OuvrirSuiviCours();
  return true;
}

void CVueXCours::PageSuivante() {
  // Checked here too because the key command arrives without going through the button's disabled
  // state. With 13 pictures, page 1 gives 2 * 6 = 12, so page 2 opens with 13 - 12 = 1 picture;
  // there 18 >= 13 stops it.
  if (m_nImages < kParPage + 1 || (m_nPage + 1) * kParPage >= m_nImages) return;
  ++m_nPage;
  m_nImagesPage = std::min(kParPage, m_nImages - kParPage * m_nPage);
  m_nSurvole = -1;
  Demarrer();
  InvaliderTout();
}

void CVueXCours::PagePrecedente() {
  if (m_nImages < kParPage + 1 || m_nPage <= 0) return;
  --m_nPage;
  // Computed again because the page left may have been a short last one.
  m_nImagesPage = std::min(kParPage, m_nImages - kParPage * m_nPage);
  m_nSurvole = -1;
  Demarrer();
  InvaliderTout();
}

bool CVueXCours::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  // With a `cmdUi` the call only asks for a command's state, which the base class answers; without
  // one the command is carried out, and button and key lead to the same method.
  if (!cmdUi) {
    if (id == kPageSuivante || id == kToucheSuivante) {
      PageSuivante();
      return true;
    }
    if (id == kPagePrecedente || id == kTouchePrecedente) {
      PagePrecedente();
      return true;
    }
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}
