#pragma once
// The slide show "DIAPO": the pictures of the course's questions as thumbnails, eight to a strip
// and up to four strips at a time, scrolled by strips with two buttons. A click on a thumbnail
// selects that question and asks the main window for the dialogue (command 3787).
//
// A strip (`CBande`) is a child window for the mouse and a control of the screen that draws the
// background sprite, its thumbnails and a green frame round the selected one into the screen's
// buffer. Its picture is the course's prepared strip when there is one, else the question
// pictures scaled into their cells; a question without a picture leaves its cell empty.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/vue/VueSprite.h"

class CourseIndex;
class CDiaporama;

// The course the slide show shows; the shell installs it. Null: no slides.
void SetCoursDiaporama(std::function<CourseIndex*()> cours);

class CBande : public ui::Window, public CInterfaceControle {
 public:
  static constexpr int kParBande = 8;
  struct Geometrie {
    int largeur, cellule, ecart;
  };
  // By the screen's width: the 640 sets and the larger ones.
  static Geometrie GeometriePour(int largeurEcran);
  // Cell k of a strip whose background sprite is `hauteurFond` high, in strip coordinates.
  static gfx::Rect Cellule(const Geometrie& g, int k, int hauteurFond);

  // `fond` is the screen's background sprite (not owned); `bande` the strip's index, slides
  // `premier` .. `premier + n - 1`, `selection` the framed cell or -1. A thumbnail that cannot be
  // read leaves its cell empty; a prepared strip that cannot be read is made from the thumbnails.
  void Charger(CSprite* fond, int bande, int premier, int n, int selection, int profondeur,
               const std::string& dossierImages, const std::string& resolution, int largeurEcran);
  void SetVue(CBufferView* vue) override;
  int Detacher() override;
  void Dessiner(const gfx::Rect& r) override;

  int CelluleAuPoint(gfx::Point p) const;
  int GetNombre() const { return int(m_cellules.size()); }
  int GetSelection() const { return m_nSelection; }
  const gfx::Img& GetImage() const { return m_image; }
  const std::vector<gfx::Rect>& GetCellules() const { return m_cellules; }
  // The cells whose question has a picture.
  const std::vector<bool>& GetPleines() const { return m_pleines; }

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;

 private:
  gfx::Img m_image;
  std::vector<gfx::Rect> m_cellules;
  std::vector<bool> m_pleines;
  CSprite* m_pFond = nullptr;
  int m_nSelection = -1;
  int m_nCurseur = 0;
};

class CDiaporama : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CDiaporama)
 public:
  static constexpr const char* kNom = "DIAPO";
  static constexpr int kFond = 2152;
  static constexpr int kPlaces[4] = {2153, 2154, 2155, 2156};
  static constexpr int kPrecedentes = 2150, kSuivantes = 2151;
  static constexpr unsigned kCommandeDialogue = 3787;
  static constexpr unsigned kTitre = 5086;
  static constexpr int kVisibles = 4;

  // The first visible strip that shows question `q` (1-based): the question stands in the fourth
  // place once it is far enough down.
  static int PremiereBandePour(int q);
  static int NombreBandes(int questions) { return (questions + CBande::kParBande - 1) / CBande::kParBande; }

  CDiaporama();
  ~CDiaporama() override;

  bool IsKeptInHistory() override { return false; }
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void OnControle(CInterfaceControle* element, int code) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) override;

  int GetPremiere() const { return m_nPremiere; }
  int GetSelection() const { return m_nSelection; }
  const std::vector<std::unique_ptr<CBande>>& GetBandes() const { return m_bandes; }
  const gfx::Rect& GetPlace(int i) const { return m_places[size_t(i)]; }

 protected:
  virtual CourseIndex* Cours();
  virtual std::string GetFichierSkin();

 private:
  void AfficherBandes(bool reconstruire);

  std::vector<std::unique_ptr<CBande>> m_bandes;
  gfx::Rect m_places[kVisibles];
  int m_nPremiere = 0;
  std::unique_ptr<CSprite> m_pFond;
  int m_nSelection = -1;
};
