#pragma once
// CType9: the picture-word page. One picture and two to four words; the learner names the picture
// by choosing the right word, by its button or, with speech recognition, by saying it. In the
// recognition mode without the list the words stay hidden until the end: the learner sees the
// picture, a prompt and the word the engine heard.
//
// Exercise block [Type9]: SRC (the picture's name, looked up in the exercise folder's "image"
// folder as <E|L><06|10><SRC> with any picture extension), DEST1.. (the words up to the first
// empty one; DEST1 is the right one), COMMENT1.. (a text before each word), DIFFICULT1.. (in the
// recognition modes only the words whose value is not 0 are used, but the right word always is),
// RECO (the exercise's recognition data, read when a saved page is restored).
#include <cstdint>
#include <string>
#include <vector>

#include "exercises/page/TypeBase.h"
#include "screens/fonts/Police.h"

class CType9 : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CType9)
 public:
  static constexpr int kFenMot = 50000, kBoutonMot = 50100, kMaxMots = 51;
  static constexpr int kZoneImage = 3071, kZoneMots = 3072, kInvite = 3080, kSpriteImage = 100000;
  static constexpr int kFenEntendu = 50099;
  enum Mode { kClic = 0, kRecoListe = 1, kRecoSansListe = 2 };
  enum Reponse { kRien = 0, kChoisi = 1, kFini = 2 };

  struct Mot {
    std::string commentaire;
    std::string mot;
    uint8_t numero = 0;  // n of DESTn; 1 is the right word
  };

  CType9();

  int GetType() const override { return 9; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  void CheckAnswer() override;
  void ShowSolution() override;
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  uint32_t ExtraTimeMs() const override { return 1000; }
  void Serialize(archive::Archive& ar) override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool IsCommandEnabled(unsigned commande) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  void OnReco(int code) override;

  // Chooses the word at display index i (nothing once finished or out of range).
  void Choose(int i);

  int GetMode() const { return m_nMode; }
  // The mode the page is answered in now: clicks while no microphone is found.
  int ModeReponse() const { return IsSansMicro() ? int(kClic) : m_nMode; }
  int GetNbConfigure() const { return m_nConfigure; }
  const std::vector<Mot>& GetMots() const { return m_mots; }
  const std::string& GetImage() const { return m_strImage; }
  int GetChoix() const { return m_nChoix; }
  int GetEtatReponse() const { return m_nReponse; }
  bool GetRejet() const { return m_bRejet; }
  // The colour of word i as the exercise stands.
  gfx::Color GetCouleurMot(int i) const;
  // The path of the picture shown; empty when none could be read.
  const std::string& GetCheminImage() const { return m_strCheminImage; }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 private:
  static int ModeReglages();
  static int NbReglages();
  bool IsChoixJuste() const;
  void ShowChoices();
  void ShowSpokenWord(bool choisi);
  void LoadPicture();
  void StartListening();
  void Fin();
  void EnregistrerChoix();

  std::string m_strImage;
  std::vector<Mot> m_mots;
  int32_t m_nChoix = -1;
  bool m_bVerifie = false;
  int32_t m_nMode = kClic;
  int32_t m_nAffiches = 0;
  int32_t m_nConfigure = 2;
  std::string m_strDossierImage;
  gfx::Rect m_rectImage, m_rectMots;
  CPolice m_policeMots;
  int m_nLargeurTexte = 0, m_nHauteurLigne = 0;
  int32_t m_nReponse = kRien;
  bool m_bRejet = false;
  std::string m_strCheminImage;
};
