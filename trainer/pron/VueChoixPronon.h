#pragma once
// CVueChoixPronon: the screen "CHOP" on which the learner picks what to train when the place of
// the current screen names nothing trainable: a sentence of the course, a glossary word or a
// pronunciation exercise. Its lists share one place; the chosen entry opens the trainer through
// the main window's command 3790. The open button is disabled while the list shown is empty.
#include <string>
#include <vector>

#include "speech/phonetic/PrononciationListBox.h"
#include "screens/vue/VueSprite.h"

// A pronunciation list in the order entries are given, each with a number of its own.
class CListeChoix : public CPrononciationListBox {
 public:
  ~CListeChoix() override;
  bool CreerListe(ui::Window* parent, int hauteurItem, ui::UINT id, bool phonetique);
  int Ajouter(const std::string& texte, int donnee);
  void Vider();
  // The number of an entry, -1 outside.
  int GetDonnee(int index) const;
  int ChercherDonnee(int donnee) const;

 private:
  std::vector<int> m_donnees;
};

class CVueChoixPronon : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueChoixPronon)
 public:
  enum Mode : int { kPhrases = 0, kMots = 1, kExercices = 2 };
  enum : int {
    kCmdPhrases = 1180,
    kCmdMots = 1181,
    kCmdExercices = 1182,
    kBoutonPhonetique = 11184,
    kCmdOuvrir = 1187,
    kIdListe = 1186,
    kIdListeExercices = 1190,
    kRectListes = 1184,
    kRectTitre = 1188,
  };
  static constexpr int kCmdPrononciation = 3790, kCmdAccueil = 3785;
  static constexpr unsigned kTexteTitre = 4256, kTextePhrases = 4257, kTexteMots = 4258, kTexteExercices = 4259,
                            kTexteParties = 4888, kTexteMotSonore = 4889;

  CVueChoixPronon();
  ~CVueChoixPronon() override;

  bool IsKeptInHistory() override { return false; }
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Demarrer() override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void PostCharger(CStorage& stockage) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  void SetMode(int mode);
  void Remplir(int selection);
  void Ouvrir();

  int GetMode() const { return m_nMode; }
  CListeChoix& GetListe() { return m_nMode == kExercices ? m_listeExercices : m_liste; }
  CListeChoix& GetListePhrases() { return m_liste; }
  CListeChoix& GetListeExercices() { return m_listeExercices; }
  bool IsOuvrirActif() const;
  bool IsBoutonActif(int id) const;
  const std::string& GetEntete() const { return m_strEntete; }

  // The rules of the course's pronunciation exercises, in number order (exercise n at n - 1).
  static std::vector<std::string> LireExercices();
  // The glossary words a learner can train, sorted by text, each once: (text, word index).
  static std::vector<std::pair<std::string, int>> MotsEntrainables();

 protected:
  // The skin file of the screen (the display set's "CHOP").
  virtual std::string GetFichierSkin();

 private:
  void MarquerBoutons();
  void SetBouton(int id, bool actif);
  // The entry of the word list whose word spells the neutral form, -1 when none.
  int EntreeDeForme(int forme) const;

  CListeChoix m_liste;
  CListeChoix m_listeExercices;
  int m_nMode = kPhrases;
  int m_nSelection = 0;
  int m_nATrouver = -1;
  gfx::Rect m_rectListes, m_rectTitre;
  std::string m_strEntete;
  bool m_actifs[3] = {true, true, true};
  bool m_bOuvrir = false;
};
