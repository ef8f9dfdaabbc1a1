/*
 * Shows a two-page spread that is either a contents list (`m_nMode` 0) or one page of an item
 * (`m_nMode` 1). `Afficher` is the centre: it clears the windows, picture and sound, then rebuilds
 * the spread from `m_nMode`, `m_nItem` and `m_nPage`, so navigation changes those fields and calls
 * it. `Activer` has to come first, because it counts the items and creates the text box that
 * `Placer` positions. In an item, `Demarrer` starts the sound and a timer, and `OnTimer` moves to
 * the next page once both have run out. The translation state belongs to the enclosing book when
 * there is one.
 */
#include "content/reference/VueGrammaire.h"

#include <algorithm>
#include <cstdio>

#include "content/data/ListeGrammaire.h"
#include "content/reference/Livre.h"
#include "content/reference/PageLivre.h"
#include "content/reference/VueGramDico.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/ui/Menu.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/MessageTest.h"
#include "screens/draw/Teintes.h"
#include "screens/msgbox/Information.h"
#include "screens/widgets/BaseMenu.h"
#include "speech/sound/CSound.h"

VLS_IMPLEMENT_SERIAL(CVueGrammaire, CVueSprite, 1)

namespace {

constexpr gfx::Color kNoir = gfx::RGB(0, 0, 0);
constexpr gfx::Color kBlanc = gfx::PALETTERGB(255, 255, 255);
// The link under the pointer: the look's ink.
constexpr gfx::Color kBleu = teinte::Palette(teinte::kEncre);
constexpr int kNumeroImage = 9100;
constexpr ui::UINT kIdRtf = 2121;


// Prefix of the picture and text file names: the configured resolution, or without a configuration
// "06" up to 640 pixels of width and "10" above.
std::string Resolution() {
  if (BaseConfig* c = ConfigEcran()) return c->GetResolution();
  return GetLargeurEcranPolices() <= 640 ? "06" : "10";
}

// Pads to at least two digits, as the page files are named: 3 gives "03", 12 gives "12".
std::string Deux(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

}  // namespace

CVueGrammaire::CVueGrammaire() : CVueSprite("GraDi") { m_policeStatut = TheTablePolices()[1]; }

CVueGrammaire::~CVueGrammaire() {
  // The timer belongs to the window, so there is one to stop only if the window was created.
  if (IsCreated()) KillTimer(kTimer);
}

gfx::Size CVueGrammaire::TailleTexteGrammaire() {
  return GetLargeurEcranPolices() <= 640 ? gfx::Size{265, 200} : gfx::Size{424, 320};
}

CVueGramDico* CVueGrammaire::Livre() const { return LivreDe(this); }

gfx::Rect CVueGrammaire::ZoneGauche() const { return PageGaucheDans(this); }

// The rule across the middle third of the left page, 30 pixels above its bottom, in an item.
gfx::Rect CVueGrammaire::TraitDePage() const {
  const gfx::Rect g = ZoneGauche();
  // The thickness follows the screen width by whole division: 640 gives 2 pixels, 1024 gives 3,
  // and `max` keeps at least 1 on a narrow screen.
  const int epaisseur = std::max(1, GetLargeurEcranPolices() / 300);
  return {g.left + g.Width() / 3, g.bottom - 30, g.left + 2 * g.Width() / 3, g.bottom - 30 + epaisseur};
}
gfx::Rect CVueGrammaire::ZoneDroite() const { return PageDroiteDans(this); }

void CVueGrammaire::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nItem << m_nMode;
  } else {
    // Read in the order they were written. A negative item becomes 0 and a mode other than 1
    // becomes the contents, so the rest of the class meets only modes 0 and 1. The page number is
    // not stored.
    int32_t item = 0, mode = 0;
    ar >> item >> mode;
    m_nItem = std::max(0, item);
    m_nMode = mode == 1 ? 1 : 0;
  }
}

// Items are numbered from 1 here and from 0 in the list, so item 1 asks for folder 0.
std::string CVueGrammaire::DossierItem() const { return GetListeGrammaire().GetDossier(m_nItem - 1); }

std::string CVueGrammaire::FichierIni() const {
  const std::string dossier = DossierItem();
  std::string nom = base::FileNameOf(dossier);
  // The ini file is named after the last six characters of the folder's name: a folder ABCDEFGH
  // holds CDEFGH.ini. `GetTitreItem` and `IsTraduisible` build the same name for other items.
  if (nom.size() > 6) nom = nom.substr(nom.size() - 6);
  return base::ResolvePath(base::JoinPath(dossier, nom + ".ini"));
}

std::string CVueGrammaire::Fichier(const std::string& nom) const {
  return base::ResolvePath(base::JoinPath(DossierItem(), nom));
}

std::string CVueGrammaire::NumeroPage() const { return Deux(m_nPage); }

std::string CVueGrammaire::GetTitreItem(int item, bool traductionSeule) {
  const std::string dossier = GetListeGrammaire().GetDossier(item - 1);
  if (dossier.empty()) return {};
  std::string nom = base::FileNameOf(dossier);
  if (nom.size() > 6) nom = nom.substr(nom.size() - 6);
  const base::IniFile ini = base::IniFile::Load(base::ResolvePath(base::JoinPath(dossier, nom + ".ini")));
  const int langue = (IsTraductionVisible() || traductionSeule) ? LangueEleve() : LangueInterface();
  std::string titre = ini.GetString("main", std::string("Title_") + GetCodeLangue(langue));
  // With `traductionSeule` a missing title comes back empty, so the caller can tell that there is
  // no translation; only the normal case goes on to the key without a language code. Both cut the
  // title to 255 bytes.
  if (traductionSeule) return titre.substr(0, 255);
  if (titre.empty()) titre = ini.GetString("main", "Title_");
  return titre.substr(0, 255);
}

// ---- the screen chain

bool CVueGrammaire::Activer() {
  CVueSprite::Activer();
  m_nNbItems = GetListeGrammaire().GetNbItems();
  // The box is created once and kept when `Activer` runs again. It stays hidden until
  // `AfficherPageItem` has loaded a text into it.
  if (!m_rtf.IsCreated()) {
    m_rtf.Creer({0, 0, 0, 0}, this, kIdRtf);
    m_rtf.SetFond(kBlanc);
    m_rtf.ShowWindow(ui::SW_HIDE);
  }
  return true;
}

void CVueGrammaire::PreCharger(CStorage& stockage) { stockage.Descendre("Grammaire", false, true); }

gfx::Rect CVueGrammaire::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  Charger(FichierLivre());
  if (m_rtf.IsCreated()) {
    const gfx::Rect d = ZoneDroite();
    const gfx::Size t = TailleTexteGrammaire();
    // Centres the fixed-size text box in the right page: a box 424 wide in a page 500 wide starts
    // 38 pixels in.
    const int x = d.left + (d.Width() - t.cx) / 2, y = d.top + (d.Height() - t.cy) / 2;
    m_rtf.DeplacerRect(x, y, x + t.cx, y + t.cy);
  }
  // Builds the spread without starting sound or timer; that waits for a call of `Demarrer`.
  Afficher(false);
  return r;
}

bool CVueGrammaire::IsTraductionVisible() {
  CVueGramDico* l = Livre();
  // The book's flag wins, so that its pages agree; the view's own flag counts only when there is
  // no book around it.
  return l ? l->IsTraductionLivre() : m_bTraduction != 0;
}

void CVueGrammaire::SetTraductionVisible(bool visible) {
  if (CVueGramDico* l = Livre()) l->SetTraductionLivre(visible);
  m_bTraduction = visible ? 1 : 0;
  // The language decides titles, font and text file, so the whole spread is rebuilt, and an item
  // page starts its timing again.
  Afficher(true);
}

bool CVueGrammaire::IsTraduisible() {
  const int langues[2] = {LangueEleve(), LangueInterface()};
  // In the contents the first item stands for the whole list: one title in either language is
  // enough. In an item the answer depends on the current page's own text file, so it can change
  // from page to page.
  if (m_nMode == 0) {
    if (m_nNbItems <= 0) return false;
    const std::string dossier = GetListeGrammaire().GetDossier(0);
    std::string nom = base::FileNameOf(dossier);
    if (nom.size() > 6) nom = nom.substr(nom.size() - 6);
    const base::IniFile ini = base::IniFile::Load(base::ResolvePath(base::JoinPath(dossier, nom + ".ini")));
    for (int l : langues)
      if (!ini.GetString("main", std::string("Title_") + GetCodeLangue(l)).empty()) return true;
    return false;
  }
  for (int l : langues)
    if (base::FileExists(Fichier(Resolution() + NumeroPage() + GetCodeLangue(l) + ".RTF"))) return true;
  return false;
}

std::string CVueGrammaire::GetTitre() { return ChargerChaine(kTexteTitre); }

CFenTexte* CVueGrammaire::GetFenetre(int n) const {
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetContexte() == n) return f;
  return nullptr;
}

CFenTexte* CVueGrammaire::GetFenetreId(ui::UINT id) const { return GetFenTexte(id); }

// ---- showing

void CVueGrammaire::OublierSurvol() {
  // Must run before the text windows are deleted, since `m_pSurvol` points at one of them and
  // would be left dangling.
  if (m_pSurvol) {
    m_pSurvol->SetCouleurs(kNoir, kBlanc);
    m_pSurvol = nullptr;
  }
}

void CVueGrammaire::Afficher(bool demarrer) {
  OublierSurvol();
  // `Arreter` still writes to the status window and stops the sound, so it comes before both are
  // removed.
  Arreter();
  m_pSon.reset();
  m_fenetres.SupprimerTout();
  if (m_pImage) {
    SupprimerSprite(kNumeroImage);
    // The sprite list holds the picture; this pointer is only a shortcut to it and is cleared
    // along with its removal.
    m_pImage = nullptr;
  }
  Invalider(ZoneGauche());
  Invalider(ZoneDroite());
  if (m_rtf.IsCreated()) m_rtf.ShowWindow(ui::SW_HIDE);
  if (CVueGramDico* l = Livre()) l->Invalider(l->GetBandeSousPages());

  if (m_nMode == 0)
    AfficherListe();
  else
    AfficherPageItem();

  if (CVueGramDico* l = Livre()) {
    if (m_nMode == 1) {
      // Inside an item both buttons stay active at either end, because turning past the first or
      // last page leads back to the contents.
      l->ActiverBoutonPage(CVueGramDico::kPageSuivante, true);
      l->ActiverBoutonPage(CVueGramDico::kPagePrecedente, true);
    } else {
      l->ActiverBoutonPage(CVueGramDico::kPagePrecedente, m_nPage > 1);
      // Number of spreads of twelve titles, rounded up: 12 items give 1, 13 give 2.
      l->ActiverBoutonPage(CVueGramDico::kPageSuivante, m_nPage < (m_nNbItems + 11) / 12);
    }
  }
  if (demarrer) Demarrer();
}

void CVueGrammaire::AfficherListe() {
  // Coming back from an item, the list opens on the spread that contains it: item 12 is on spread
  // 1, item 13 on spread 2. With `m_nItem` at 0 the spread chosen by the page buttons is kept.
  if (m_nItem > 0) m_nPage = (m_nItem - 1) / 12 + 1;
  m_nItem = 0;
  m_nNbPages = 0;
  // The upper bound is at least 1, so an empty list still has a valid page 1.
  m_nPage = std::clamp<int>(m_nPage, 1, std::max(1, (m_nNbItems + 11) / 12));
  const gfx::Rect g = ZoneGauche(), d = ZoneDroite();
  const int ligne = std::max(1, g.Height() / kTitresParPage);
  const int hauteurCompteur = GetLargeurEcranPolices() <= 640 ? 20 : 32;
  // Has to precede the choice of font: when nothing is translated the book's flag is dropped, and
  // `IsTraductionVisible` below then sees the new value.
  if (!IsTraduisible())
    if (CVueGramDico* l = Livre()) l->SetTraductionLivre(false);
  const int police = IsTraductionVisible() ? 5 : 7;
  // Counts single pages of six, not spreads: 13 items make 3 pages, and spread 2 shows "3/3" under
  // its left page.
  const int pages = (m_nNbItems - 1) / kTitresParPage + 1;
  // First item of the spread: 1 for spread 1, 13 for spread 2.
  int item = 12 * m_nPage - 11;
  ui::UINT id = 100;
  auto titre = [&](const gfx::Rect& page, int rang) {
    const gfx::Rect r{page.left, page.top + rang * ligne, page.left + g.Width(), page.top + (rang + 1) * ligne};
    if (CFenTexte* f = m_fenetres.CreerFenTexte(r, id++, this, police, 0, 1, 0, 1)) {
      // The item number goes in as the window's context number; the mouse code recognises a title
      // by it and `WindowProc` opens the item it names.
      f->SetTexte(GetTitreItem(item, false), nullptr, item, true, nullptr, true);
      f->SetCouleurs(kNoir, kBlanc);
    }
    // Advances even when the window could not be created, so the following titles keep their own
    // numbers and the loops end.
    ++item;
  };
  auto compteur = [&](const gfx::Rect& page, int numero, int total) {
    char b[32];
    std::snprintf(b, sizeof b, "%d/%d", numero, total);
    const gfx::Rect r{page.left, page.bottom, page.right, page.bottom + hauteurCompteur};
    if (CFenTexte* f = m_fenetres.CreerFenTexte(r, id++, this, police, 1, 1, 0, 0)) f->SetTexte(b, nullptr, 0, true, nullptr, true);
  };
  // Six titles or fewer leave the left page empty and go to the right page alone, with the counter
  // "1/1". Beyond six, the left page fills first and the right one takes what remains.
  if (m_nNbItems > kTitresParPage) {
    for (int rang = 0; rang < kTitresParPage && item <= m_nNbItems; ++rang) titre(g, rang);
    compteur(g, 2 * m_nPage - 1, pages);
  }
  bool adroite = false;
  for (int rang = 0; rang < kTitresParPage && item <= m_nNbItems; ++rang) {
    titre(d, rang);
    adroite = true;
  }
  if (adroite) {
    if (m_nNbItems <= kTitresParPage)
      compteur(d, 1, 1);
    else
      compteur(d, 2 * m_nPage, pages);
  }
}

void CVueGrammaire::AfficherPageItem() {
  const std::string ini = FichierIni();
  const base::IniFile fichier = base::IniFile::Load(ini);
  // Read once per item: 0 means not yet known, which is why `OuvrirItem` and `AfficherListe` reset
  // it. If the key is missing it stays 0, and `OnTimer` then treats the current page as the last.
  if (m_nNbPages == 0) m_nNbPages = std::max(0, fichier.GetInt("main", "PageNb", 0));
  const gfx::Rect g = ZoneGauche();
  const std::string nn = NumeroPage();

  // Picture.
  int hautImage = g.bottom;
  // Page 3 at resolution "10" looks for 10N03.bmp, then for 10N03.png.
  std::string image = Fichier(Resolution() + "N" + nn + ".bmp");
  if (!base::FileExists(image)) image = Fichier(Resolution() + "N" + nn + ".png");
  if (base::FileExists(image)) {
    auto* s = new CSprite(kNumeroImage);
    try {
      s->ChargerFichier(image, true);
      const gfx::Rect r = s->GetRect(false);
      const int x = g.left + (g.Width() - r.Width()) / 2;
      const int y = g.top + (g.Height() - r.Height()) / 2;
      s->SetPositionXY(x, y, false);
      AjouterSprite(s);
      // A true-colour picture is drawn through the screen's palette: its own entries would take
      // the screen's colours away on the 8-bit sets (the whole book turned black).
      if (image.size() > 4 && base::IEqualsAscii(image.substr(image.size() - 4), ".bmp")) AppliquerPaletteSprite(s);
      m_pImage = s;
      // The title gets the space above the picture. Without a picture `hautImage` stays at the
      // page's bottom and the title has the whole page.
      hautImage = y;
    } catch (const std::exception&) {
      // A picture that cannot be read is left out.
      delete s;
    }
  }
  // Title.
  if (CFenTexte* f = m_fenetres.CreerFenTexte({g.left, g.top, g.right, std::max(g.top + 1, hautImage)}, 100, this,
                                              IsTraductionVisible() ? 5 : 7, 1, 1, 0, 1))
    f->SetTexte(GetTitreItem(m_nItem, false), nullptr, 0, true, nullptr, true);
  // Status line.
  // Under the page's rule: a status font whose line is taller than the rule's 30 pixels would
  // otherwise put the rule through the text.
  const int hauteurStatut = 2 * m_policeStatut.GetAscent() + m_policeStatut.GetDescent() + m_policeStatut.GetExternalLeading();
  const int hautStatut = std::max(g.bottom - hauteurStatut, TraitDePage().bottom);
  if (CFenTexte* f = m_fenetres.CreerFenTexte({g.left, hautStatut, g.right, g.bottom}, kStatut, this,
                                              false, 1, 1, 0, 0))
    f->SetTexte("", &m_policeStatut, 0, false, nullptr, true);
  // Text.
  bool ouvert = false;
  std::string erreur;
  // The file in the wanted language is tried first, for instance 10 + 03 + the language code +
  // .RTF; if it is absent or cannot be loaded, the file without a code follows.
  if (IsTraductionVisible()) {
    const int langue = LangueEleve();
    const std::string rtf = Fichier(Resolution() + nn + GetCodeLangue(langue) + ".RTF");
    if (base::FileExists(rtf) && m_rtf.ChargerFichier(rtf, &erreur)) {
      ouvert = true;
      if (CVueGramDico* l = Livre()) l->SetTraductionLivre(true);
    }
  } else {
    const std::string rtf = Fichier(Resolution() + nn + GetCodeLangue(LangueInterface()) + ".RTF");
    if (base::FileExists(rtf) && m_rtf.ChargerFichier(rtf, &erreur)) ouvert = true;
  }
  if (!ouvert) {
    const std::string rtf = Fichier(Resolution() + nn + ".RTF");
    if (base::FileExists(rtf) && m_rtf.ChargerFichier(rtf, &erreur)) {
      ouvert = true;
      // The text without a language code is not a translation, so the book's flag is switched off
      // to match what is shown.
      if (CVueGramDico* l = Livre()) l->SetTraductionLivre(false);
    } else if (erreur.empty()) {
      MessageTest("Text missing for page : " + nn);
    }
  }
  // Reported only if no text opened at all; a failure on the first file is passed over when the
  // second one loads.
  if (!ouvert && !erreur.empty()) MessageTest(erreur);
  if (ouvert && m_rtf.IsCreated()) {
    m_rtf.ShowWindow(ui::SW_SHOW);
    m_rtf.Invalider();
  }
  // Sound.
  std::string son = Fichier(nn + ".SNF");
  // Sound files carry only the page number, such as 03.SNF or 03.WAV: one recording serves all
  // resolutions and languages.
  if (!base::FileExists(son)) son = Fichier(nn + ".WAV");
  if (base::FileExists(son)) {
    m_pSon = std::make_unique<CSound>(son);
    if (!m_pSon->IsValide()) m_pSon.reset();
  }
  // Display time.
  m_nDuree = fichier.GetInt("Main", "Display_time_page" + nn, 0);
  if (m_nDuree <= 0) {
    MessageTest("Display time missing for item " + ini + ", page " + nn);
    m_nDuree = 1;
  }
}

// ---- timing

void CVueGrammaire::LancerTimer(int ms) {
  // Without a timer the page could not advance, so sound and time are dropped; `OnLButtonDown`
  // then sees a finished page and a click returns to the contents.
  if (!IsCreated() || SetTimer(kTimer, ui::UINT(ms)) == 0) {
    MessageErreur(1);
    m_pSon.reset();
    m_nDuree = 0;
  }
}

bool CVueGrammaire::Demarrer() {
  // Nothing to run in the contents, or on a page whose time is used up and whose sound is gone.
  if (m_nMode != 1 || (m_nDuree <= 0 && !m_pSon)) return true;
  m_bArrete = false;
  if (CFenTexte* f = GetFenTexte(kStatut)) f->SetTexte(ChargerChaine(kTexteEnCours), &m_policeStatut, 0, false, nullptr, true);
  if (m_pSon) {
    m_pSon->SetVitesse(ThePreferences().GetVoiceSpeed());
    m_pSon->Jouer(false);
  }
  // A page stopped before its time was up gets the full time again. If the time had passed and
  // only the sound was left, `m_nDuree` is 0 and the timer just checks the sound every 200 ms.
  LancerTimer(m_nDuree > 0 ? m_nDuree * 1000 : 200);
  return true;
}

bool CVueGrammaire::Arreter() {
  // Acts only in item mode, so code that leaves an item calls this before setting `m_nMode` to 0;
  // otherwise timer and sound would run on. Time and sound are kept for a later `Demarrer`.
  if (m_nMode == 1) {
    if (IsCreated()) KillTimer(kTimer);
    m_bArrete = true;
    if (CFenTexte* f = GetFenTexte(kStatut)) f->SetTexte("", &m_policeStatut, 0, false, nullptr, true);
    if (m_pSon && m_pSon->IsJoue()) m_pSon->Arreter();
  }
  return true;
}

void CVueGrammaire::OnTimer(ui::UINT id) {
  if (id != ui::UINT(kTimer)) return CVueSprite::OnTimer(id);
  // A tick already under way when the page was stopped must not turn it.
  if (m_bArrete) return;
  // Marks the display time as used up. With 5 s of display and 6.1 s of sound, the first tick
  // comes at 5 s, then checks follow every 200 ms, and the page turns at about 6.2 s.
  m_nDuree = 0;
  KillTimer(kTimer);
  if (m_pSon && m_pSon->IsJoue()) {
    // The page waits for the end of its sound.
    LancerTimer(200);
    return;
  }
  m_pSon.reset();
  // The last page stays on view. Its time and sound are both gone by now, so the next click leads
  // to the contents.
  if (m_nPage >= m_nNbPages) {
    if (CFenTexte* f = GetFenTexte(kStatut)) f->SetTexte("", &m_policeStatut, 0, false, nullptr, true);
    m_bArrete = true;
    return;
  }
  ++m_nPage;
  Afficher(true);
}

// ---- turning pages

void CVueGrammaire::PageSuivante() {
  if (m_nMode == 0) {
    if (m_nPage < (m_nNbItems + 11) / 12) ++m_nPage;
  } else if (m_nPage < m_nNbPages) {
    ++m_nPage;
  } else {
    // Past the last page the item closes; `m_nItem` is left set so that `AfficherListe` finds its
    // spread.
    Arreter();
    m_nMode = 0;
  }
  Afficher(true);
}

void CVueGrammaire::PagePrecedente() {
  // Serves both modes, since `m_nPage` counts spreads in the contents and pages in an item.
  if (m_nPage >= 2) {
    --m_nPage;
  } else if (m_nMode == 1) {
    Arreter();
    m_nMode = 0;
  }
  Afficher(true);
}

void CVueGrammaire::OuvrirItem(int item) {
  if (item < 1 || item > m_nNbItems) return;
  Arreter();
  m_nItem = item;
  m_nPage = 1;
  // Forces the page count to be read from the new item's ini file.
  m_nNbPages = 0;
  m_nMode = 1;
  Afficher(true);
}

bool CVueGrammaire::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  // A null `cmdUi` means the command is carried out; a state query goes on to the base class.
  if (!cmdUi) {
    if (id == ui::UINT(CVueGramDico::kPageSuivante)) return PageSuivante(), true;
    if (id == ui::UINT(CVueGramDico::kPagePrecedente)) return PagePrecedente(), true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

// ---- mouse

void CVueGrammaire::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  CVueSprite::OnLButtonDown(flags, p);
  // Clicks in the contents arrive as a message from the title windows, in `WindowProc`.
  if (m_nMode != 1) return;
  if (m_nDuree > 0 || m_pSon) {
    if (m_bArrete)
      Demarrer();
    else
      Arreter();
  } else {
    m_nMode = 0;
    Afficher(true);
  }
}

void CVueGrammaire::OnMouseMove(ui::UINT flags, gfx::Point p) {
  CVueSprite::OnMouseMove(flags, p);
  if (m_nMode != 0) return;
  CFenTexte* sous = nullptr;
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetContexte() > 0 && f->GetRectInParent().Contains(p)) sous = f;
  // Colours and cursor change only when the pointer enters or leaves a title, not at every
  // movement. Counters have context 0 and never count as a title.
  if (sous == m_pSurvol) return;
  OublierSurvol();
  if (sous) {
    sous->SetCouleurs(kBleu, kBlanc);
    m_pSurvol = sous;
    CurseurGlobal().SetType(3);
  } else {
    CurseurGlobal().SetType(0);
  }
}

ui::LRESULT CVueGrammaire::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_FENTEXTE_CLIC) {
    // In item mode the press itself reached the page (text windows pass it on).
    if (m_nMode == 0 && l > 0) OuvrirItem(int(l));
    return 0;
  }
  return CVueSprite::WindowProc(msg, w, l);
}

// ---- context

void CVueGrammaire::SetContexte(CContexte* contexte) {
  (void)contexte;
  // Which item a question belongs to is not recorded by the grammar list: the page opens on its
  // contents.
}

void CVueGrammaire::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  // The page stops even if no menu is given, so it does not turn while the menu is open.
  Arreter();
  if (!menu) return;
  (void)p;
  if (m_nMode == 1) {
    // Remembers which item the menu was opened on, for `OnChoixMenuContextuel`; in the contents it
    // is the title under the menu, since `m_nItem` is 0 there.
    m_nItemMenu = m_nItem;
    if (m_nPage >= 2) BaseMenu::AjouterA(menu, kTexteRetourPage1, 19, kCommandePage1);
    BaseMenu::AjouterA(menu, kTexteSommaire, 16, kCommandeSommaire);
  } else if (auto* f = dynamic_cast<CFenTexte*>(fenetre); f && f->GetContexte() > 0) {
    m_nItemMenu = f->GetContexte();
    BaseMenu::AjouterA(menu, kTexteRetourPage1, 19, kCommandePage1);
  }
}

void CVueGrammaire::OnChoixMenuContextuel(unsigned& commande) {
  if (commande == unsigned(kCommandeSommaire)) {
    Arreter();
    m_nMode = 0;
    Afficher(true);
    // Zero tells the caller that the command has been dealt with.
    commande = 0;
  } else if (commande == unsigned(kCommandePage1)) {
    OuvrirItem(m_nItemMenu);
    commande = 0;
  }
}

// ---- drawing

void CVueGrammaire::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  // The clip box is shifted by the buffer's origin before being saved, the same shift the new clip
  // gets, so that it can be handed back to `SetClip` unchanged at the end.
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(m_pDC->GetOrigin());
  m_pDC->SetClip(zone.Offset(m_origine).Offset(m_pDC->GetOrigin()));
  if (m_nMode == 1) {
    m_pDC->FillSolidRect(TraitDePage().Offset(m_origine), kNoir);
  }
  // The text box is drawn into the view's buffer after the sprites and the rule, so it lies on top
  // of them.
  m_rtf.Dessiner(m_pDC, m_origine.x, m_origine.y, &zone, nullptr);
  m_pDC->SetClip(avant);
}
