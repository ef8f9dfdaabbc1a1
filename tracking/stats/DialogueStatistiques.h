#pragma once
// The statistics screen ("Synth", opened by main-window command 3794): the learner's progress in
// the course as eight bars (four exercise types, comprehension and spoken dialogue, pronunciation
// of words and of sentences) and the total score; a button that replays the saved dialogue
// session (3131: the screen leaves with a place that asks the dialogue screen for it) and one that
// resets the learner's results for the course (3130, after a confirmation).
//
// A bar is a picture of the skin whose black pixels show green up to the share of items done
// right, red up to the share of items met, and black above; the counts stand beside it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

class CSuiviEleve;
class CDialogueStatistiques;

// The saved dialogue session of the current lesson, which the dialogue screen keeps; the shell
// installs its adapter. Without one there is no session to replay or delete.
class ISessionDialogue {
 public:
  virtual ~ISessionDialogue() = default;
  virtual bool Existe() = 0;
  // The session and its reply recordings.
  virtual void Supprimer() = 0;
};
void SetSessionDialogue(ISessionDialogue* s);  // the caller keeps ownership
ISessionDialogue* GetSessionDialogue();

// Set when the learner resets the results; the exercise screens read and clear it.
extern bool ResultatsReinitialises;

// One row of the bar table: the bar's skin element, its label text and its counts.
struct BarreStatistique {
  int element;
  unsigned texte;
  std::function<void(int& bas, int& milieu, int& total)> valeurs;
};

class StatInfo : public CInterfaceControle {
 public:
  StatInfo(BarreStatistique ligne, const CPolice* label, const CPolice* nombre, int hauteurNombre,
           CDialogueStatistiques* ecran);
  ~StatInfo() override;
  bool Charger(CBufferView* vue, CStorage& stockage) override;
  void Dessiner(const gfx::Rect& r) override;

  // The counts and the coloured parts the bar shows now (client coordinates).
  struct Parts {
    int bas = 0, milieu = 0, total = 0;
    gfx::Rect vert, rouge;
    int hautVert = 0, hautRouge = 0;  // tops of the parts (the picture's bottom when empty)
  };
  Parts Calculer() const;
  const gfx::Rect& GetRectLabel() const { return m_rectLabel; }
  const CSprite* GetImage() const { return m_pImage.get(); }
  const BarreStatistique& GetLigne() const { return m_ligne; }

 private:
  void Nombre(gfx::Canvas& dc, int valeur, const gfx::Rect& r);
  BarreStatistique m_ligne;
  gfx::Rect m_rectLabel;
  int m_nLargeurLabel = 0;
  int m_nHauteurNombre = 0;
  std::unique_ptr<CSprite> m_pImage;
  const CPolice* m_pPoliceLabel;
  const CPolice* m_pPoliceNombre;
  CDialogueStatistiques* m_pEcran;
};

class CDialogueStatistiques : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CDialogueStatistiques)
 public:
  static constexpr int kGabarit = 127;
  static constexpr unsigned kCommande = 3794;          // the main window's command that opens it
  static constexpr unsigned kCommandeDialogue = 3787;  // the dialogue screen, asked for the replay
  static constexpr unsigned kRevoir = 3131, kReinitialiser = 3130;
  static constexpr unsigned kTexteTitre = 5008, kTexteConfirmation = 12268;
  static constexpr unsigned kTexteScore = 5065, kTextesLegende[3] = {5066, 5067, 5068};
  static constexpr int kGabaritLabel = 3145, kRectScore = 3154, kRectLabelScore = 3155;
  static constexpr int kLegendes[4] = {3150, 3151, 3152, 3153};
  static constexpr int kTitres[3][2] = {{3146, 5069}, {3148, 5071}, {3149, 5072}};
  // The three parts of a bar in the look's shades: met (right), seen but not met (wrong), not yet
  // (mist); the score in the darker shade of right that text can use.
  static constexpr gfx::Color kVert = teinte::kJuste, kRouge = teinte::kFaux, kPasEncore = teinte::kBrume;
  static constexpr gfx::Color kCouleurScore = teinte::kJusteTexte, kCouleurTexte = teinte::kTexte;

  CDialogueStatistiques();
  ~CDialogueStatistiques() override;

  // The eight rows, counted from the recorder's keepers and the exercise list.
  static std::vector<BarreStatistique> TableBarres(CSuiviEleve* suivi);

  bool IsKeptInHistory() override { return false; }
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  CContexte* GetContexte() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void PostCharger(CStorage& stockage) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

  void OnRevoirDialogue();
  void OnReinitialiser();

  // The skin file (default: the display set's "Synth"); tests name one.
  void SetFichier(const std::string& fichier) { m_strFichierSkin = fichier; }
  int GetScore() const { return m_nScore; }
  bool GetRevoir() const { return m_bRevoir != 0; }
  const std::vector<std::unique_ptr<StatInfo>>& GetBarres() const { return m_barres; }

 private:
  void ActiverRevoir();
  std::vector<std::unique_ptr<StatInfo>> m_barres;
  std::vector<gfx::Rect> m_rectsTitres;
  std::unique_ptr<CPolice> m_pPoliceLabel, m_pPoliceNombre, m_pPoliceTitre, m_pPoliceLegende, m_pPoliceScore,
      m_pPoliceLabelScore;
  gfx::Rect m_rectsLegende[4];
  gfx::Rect m_rectScore, m_rectLabelScore;
  int32_t m_bRevoir = 0;
  int32_t m_nScore = 0;
  std::string m_strFichierSkin;
};
