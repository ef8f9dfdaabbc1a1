#pragma once
// CEntraineDlg: the screen "Pron" on which the learner trains the pronunciation of a sentence of
// the course, a word of the glossary or an item of a pronunciation exercise. The practice cycle:
// the model plays, the learner is recorded through the recognition front, the take is scored
// 0..7, kept in the attempts list and its curves drawn beside the model's; then the model plays
// again. An error of the front (no microphone, a take that cannot be written) pauses the cycle
// and shows its message instead of starting it again.
//
// Places that cannot be trained (a pronunciation exercise that does not exist, an empty list, a
// place without text or sound) are refused by IsEntrainable, so the main window opens the
// chooser instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/context/Contexte.h"
#include "content/video/XMFilm.h"
#include "speech/curves/FenCourbe.h"
#include "trainer/pron/UneSerie.h"
#include "speech/reco/VueAvecReco.h"

class CFenTexte;
class CSound;

class CEntraineDlg : public CVueAvecReco {
  VLS_DECLARE_DYNCREATE(CEntraineDlg)
 public:
  enum Genre : int {
    kAucun = 0,
    kLocutionQuestion = 1,
    kLocutionCours = 2,
    kMotLocution = 3,
    kMotGlossaire = 4,
    kMotExercice = 5,
    kPartieExercice = 6,
    kAucun7 = 7,
    kEchec = 8,
  };
  enum Activite : int { kRien = 0, kModele = 1, kPrise = 2, kEcoute = 3 };
  enum : int {
    kCmdModele = 1121,
    kCmdPrise = 1122,
    kCmdEcouter = 1133,
    kCmdPause = 1114,
    kCmdSuivant = 1134,
    kCmdPrecedent = 1135,
    kCmdBascule = 1137,
    kCmdMotGlossaire = 4893,
    kIdCourbeModele = 1123,
    kIdCourbePrise = 1124,
    kIdCarre = 1127,
    kIdListe = 1125,
    kRectTexte = 1138,
    kSpritePanneauFilm = 1139,
    kFenTexte1 = 1102,
    kFenTexte2 = 1103,
  };
  static constexpr ui::UINT kTimerModele = 1, kTimerPrise = 2, kTimerVideo = 4, kPeriodeTimer = 50,
                            kPeriodeVideo = 1000;
  // The video hook's and the context menu's message: wParam 1 a click (lParam its number), 2 the
  // mouse enters (lParam 1) or leaves (0) the video.
  static constexpr ui::UINT kMsgVideo = ui::WM_USER + 32;
  static constexpr unsigned kMenuVideo = 12265;
  static constexpr int kIdRectVideo = 2120;
  // Main-window commands.
  static constexpr int kCmdDialogue = 3784, kCmdAccueil = 3785, kCmdPrononciation = 3790, kCmdChoix = 3810,
                       kCmdDictionnaire = 3789;
  static constexpr int kPageHaut = 50, kPageBas = 51;
  // Texts.
  static constexpr unsigned kTexteTitre = 5007, kTexteMots = 5210, kTexteMot = 5211, kTexteLocution = 4260;
  static constexpr gfx::Color kCouleurModele = kCouleurScoreHaut;

  CEntraineDlg();
  ~CEntraineDlg() override;

  static bool IsEntrainable(CContexte* place);

  void Serialize(archive::Archive& ar) override;
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void PostCharger(CStorage& stockage) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void OnChoixMenuContextuel(unsigned& commande) override;
  void OnReco(int code) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  // The practice cycle, public for the shell's keys and the tests.
  void OnJouerModele();
  void OnJouerPrise();
  void OnEcouter();
  void OnPause();
  void OnSuivant();
  void OnPrecedent();
  void OnBascule();
  void OnMotGlossaire();
  void OnSelectionListe();
  void ArreterActivite();
  void ChargerItem();
  void MettreAJourBoutons();

  // State, for the tests.
  int GetGenre() const { return m_nGenre; }
  int GetActivite() const { return m_nActivite; }
  bool IsPause() const { return m_bPause; }
  int GetIndexGlossaire() const { return m_nIndexGlossaire; }
  int GetMotSelectionne() const { return m_nMotSelectionne; }
  int GetItem() const;  // the course-wide locution or the glossary word of the item
  const CContextePronon& GetPlace() const { return m_place; }
  const std::vector<std::unique_ptr<CUneSerie>>& GetSeries() const { return m_series; }
  const CUneSerie* GetSerieCourante() const { return m_pSerieCourante; }
  const CSound* GetModele() const { return m_pModele.get(); }
  const std::string& GetFichierEnregistrement() const { return m_strFichier; }
  CFenCourbe& GetCourbeModele() { return m_courbeModele; }
  CFenCourbe& GetCourbePrise() { return m_courbePrise; }
  CFenCarre& GetCarre() { return m_carre; }
  CSerieListe& GetListe() { return m_liste; }
  const gfx::Rect& GetRectTexte() const { return m_rectTexte; }
  const gfx::Rect& GetRectPave() const { return m_rectPave; }
  std::string GetTexteItem() const;
  int GetChoixMenu() const { return m_nChoixMenu; }
  bool IsBoutonActif(int id) const;
  // The phonetic video of kind 5.
  int GetNumeroVideo() const { return m_nVideo; }
  const std::string& GetFichierVideo() const { return m_strVideo; }
  bool IsVideoDispo() const { return m_bVideoDispo; }
  bool IsModeVideo() const { return m_bModeVideo; }
  bool IsSurvolVideo() const { return m_bSurvol; }
  int GetVitesseVideo() const { return m_nVitesseVideo; }
  const gfx::Rect& GetRectVideo() const { return m_rectVideo; }
  CXMMci* GetLecteurVideo() { return m_pVideo.get(); }
  CFenTexte* GetTextePhonetique() const { return m_pTextePhonetique; }
  // The frame's colour now: in video mode, under the mouse, or at rest.
  gfx::Color GetCouleurCadreVideo() const;
  void BasculerModeVideo();
  // The span in milliseconds of a word sound from sample S to E of a recording at `frequence`
  // samples per second, narrowed to the pane selection x1..x2 of a pane `largeur` wide.
  static void PlageMot(long debut, long fin, int frequence, int x1, int x2, int largeur, long& debutMs, long& finMs);

 protected:
  void OnTimer(ui::UINT id) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;

 protected:
  // The skin file of the screen (the display set's "Pron").
  virtual std::string GetFichierSkin();

 private:
  bool IsGenreMot() const { return m_nGenre >= kMotLocution && m_nGenre <= kMotExercice; }
  bool IsGenrePhrase() const {
    return m_nGenre == kLocutionQuestion || m_nGenre == kLocutionCours || m_nGenre == kPartieExercice;
  }
  bool Occupe(ui::UINT id);
  void Echec();
  void DessinerTexte(const gfx::Rect& zone);
  void DessinerPave(const gfx::Rect& zone);
  int LocutionPartie() const;
  std::string FichierExercice() const;
  std::string MotExercice(int item) const;
  int ChercherMotItem(int item) const;
  bool MotLocutionValide(int index) const;
  int FormeVoisine(int sens) const;
  bool ExistePartie(int partie) const;
  void SelectionnerSerie(int index);
  void AfficherSerie(CUneSerie* serie);
  bool JouerSon(CSound& son, CFenCourbe& pane, ui::UINT timer, int activite);
  void PositionCurseur(CSound& son, CFenCourbe& pane);
  int LocutionCourante() const;
  gfx::Rect ZoneTexte() const;
  void RedessinerTexte();
  void ChoisirMotTexte(gfx::Point p);
  void SetBouton(int id, bool actif);
  // The phonetic video (its own file).
  void TrouverVideo();
  void PlacerVideo();
  void OuvrirVideo();
  void FermerVideo();
  void EntrerModeVideo();
  void QuitterModeVideo(bool reprendre);
  void JouerVideo();
  void OnMessageVideo(ui::WPARAM w, ui::LPARAM l);
  void DessinerCadreVideo(const gfx::Rect& zone);
  void AppliquerPaletteVideo();
  int LargeurCadreVideo() const;
  void InvaliderCadreVideo();

  CContextePronon m_place;
  CFenCourbe m_courbeModele;
  CFenCourbe m_courbePrise;
  std::vector<std::unique_ptr<CUneSerie>> m_series;
  CFenCarre m_carre;
  CSerieListe m_liste;
  int m_nGenre = kAucun;
  uint16_t m_nCompte = 0;
  int m_nIndexGlossaire = -1;
  std::unique_ptr<CSound> m_pModele;
  long m_nMotDebut = 0, m_nMotFin = 0;  // a word's range of the glossary recording (samples)
  CUneSerie* m_pSerieCourante = nullptr;
  std::string m_strFichier;
  std::string m_strDossier;
  int m_nActivite = kRien;
  int m_nActiviteSuspendue = kRien;
  bool m_bPause = false;
  int m_nMotSelectionne = -1;
  int m_nChoixMenu = 0;
  gfx::Rect m_rectTexte, m_rectModele, m_rectPrise, m_rectCarre, m_rectListe, m_rectPave;
  bool m_bSurvol = false;
  bool m_bCapture = false;
  bool m_bMenuSuspendu = false;
  std::vector<bool> m_actifs;  // buttons 1121..1137 without a skin button (tests, missing skin)
  std::unique_ptr<CXMMci> m_pVideo;
  std::string m_strVideo;
  int m_nVideo = 0;
  bool m_bVideoDispo = false;
  bool m_bModeVideo = false;
  int m_nVitesseVideo = 0;
  long m_nDernierClic = 0;
  gfx::Rect m_rectVideo;
  CFenTexte* m_pTextePhonetique = nullptr;  // owned by the screen's text windows
};
