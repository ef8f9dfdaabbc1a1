#pragma once
// `CVueXCours`, the screen "ChoC": the installed courses as pictures with numbered titles, six to
// a page, and the choice of the current course. Above 18 courses the screen shows one language at
// a time and a language button opens the list of the others. The chosen course opens at once:
// its file is read under the waiting dialog, and the switch is made on this thread afterwards.
//
// A course's picture is its home picture of the display set ("image\<L|E><06|10>Home", the 8-bit
// sets falling back to the other colour letter), else its question picture "image\001_320"
// reduced to 120 or 192 pixels; a course with neither is left out, its number still counted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

class CResumeCours;

class CVueXCours : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueXCours)
 public:
  static constexpr const char* kNom = "ChoC";
  static constexpr unsigned kTitre = 5011;
  static constexpr int kParPage = 6;
  static constexpr int kSeuilLangues = 18;
  static constexpr int kPremiereImage = 1281;
  static constexpr int kPremierRect = 10570;
  static constexpr unsigned kPageSuivante = 10460, kPagePrecedente = 10461, kToucheSuivante = 51, kTouchePrecedente = 50;
  static constexpr unsigned kAccueil = 3785, kChoixCours = 3786;
  static constexpr int kBoutonLangue = 2000;
  static constexpr int kSpriteListe = 6001;
  static constexpr int kPoliceTitres = 13;
  static constexpr int kPointsTitres = 20;
  static constexpr gfx::Color kBleu = gfx::RGB(40, 67, 158);
  static constexpr gfx::Color kVert = gfx::PALETTERGB(0, 128, 0);
  static constexpr gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0);

  struct ImageCours {
    std::string chemin;
    bool reduire = false;
  };

  CVueXCours();
  ~CVueXCours() override;

  // The layout rectangle of picture j (0-based) of a page of n pictures (1..6); 0 outside.
  static int RectImage(int n, int j);
  // The picture of course folder `dossier` for a display of `bits` per pixel and resolution tag.
  static ImageCours ImageAccueil(const std::string& dossier, int bits, const std::string& resolution);

  void Serialize(archive::Archive& ar) override;
  std::string GetTitre() override;
  bool IsWordToolTipEnabled() override { return false; }
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void CompleterMenuContextuel(ui::Menu*, gfx::Point, ui::Window*) override {}
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

  bool Recharger();
  void ConstruireLangues();
  void AfficherLangues();
  void ChoisirLangue();
  void ChoisirCours();
  void PageSuivante();
  void PagePrecedente();

  int GetNbImages() const { return m_nImages; }
  int GetImagesPage() const { return m_nImagesPage; }
  int GetPage() const { return m_nPage; }
  int GetSurvole() const { return m_nSurvole; }
  int GetSelection() const { return m_nSelection; }
  bool IsModeLangues() const { return m_bModeLangues; }
  bool IsListeLangues() const { return m_bListeLangues; }
  const std::string& GetLangueMontree() const { return m_strLangue; }
  const std::string& GetLangueCourante() const { return m_strLangueCourante; }
  int GetBoutonLangueMontre() const { return m_nBoutonLangue; }
  const std::vector<uint16_t>& GetBoutonsLangues() const { return m_aLangues; }
  const std::vector<std::string>& GetTitres() const { return m_aTitres; }
  const std::vector<ImageCours>& GetImages() const { return m_aImages; }
  const CPolice* GetPoliceTitres() const { return m_pPolice.get(); }

 protected:
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;

 private:
  // The courses this screen shows: those of the shown language in language mode, else all.
  std::vector<CResumeCours*> CoursMontres() const;
  ImageCours ImagePour(const CResumeCours& cours) const;
  // The picture index (on the page) under a client point, -1 for none.
  int ImageSous(gfx::Point p) const;
  int BoutonLangueSous(gfx::Point p) const;
  gfx::Rect RectCadre(int index) const;
  void Colorer(int index, gfx::Color couleur);
  void Cadre(int index, gfx::Color couleur);
  int Epaisseur() const;
  bool SelectionVisible() const;
  void PlacerSpriteLangue(int id, gfx::Point p);
  gfx::Rect RectListe();
  // The loaded course becomes the current one: the file is read under the waiting dialog, the
  // switch and the tracking happen here.
  // False when the course was refused (its message shown; the former course stays current).
  bool OuvrirCoursChoisi(CResumeCours* cours);

  CPolice PoliceDuTitre(size_t i) const;
  std::unique_ptr<CPolice> m_pPolice;
  int32_t m_nImages = 0;
  int m_nSurvole = -1;
  int m_nSelection = -1;
  int32_t m_nImagesPage = 0;
  int32_t m_nBoutonLangue = 0;
  int32_t m_nBoutonDepart = 0;
  int m_nPage = 0;
  bool m_bModeLangues = false;
  bool m_bListeLangues = false;
  std::string m_strLangue;
  std::string m_strLangueCourante;
  std::vector<uint16_t> m_aLangues;
  std::vector<std::string> m_aTitres;
  std::vector<uint8_t> m_aCharsetsTitres;  // each title's own: its course's language's character set
  std::vector<ImageCours> m_aImages;
  bool m_bMain = false;
};
