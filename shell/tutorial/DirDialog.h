#pragma once
// The folder picker: a small folder browser on the window kit, with a root the learner cannot go
// above, a title and a preselected folder, and `ChoisirDossier` on it.
//
// The browser shows the folders of the current folder (hidden ones left out, sorted without
// regard to case). A click selects a folder, a double click or Right opens it, Left or Backspace
// and the "Up" button go back towards the root, Up and Down move the selection; OK (or Return)
// chooses the selected folder, or the current one when none is selected; Cancel or Escape chooses
// nothing. Paths are the file system's own ('/' separated).
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

// The folder to preselect: a path longer than three characters loses its trailing separator, so
// a drive root ("C:\") keeps its own.
std::string DossierAPreselectionner(const std::string& chemin);

// The browser screen itself.
class CNavigateurDossiers : public ui::Dialog {
 public:
  static constexpr ui::UINT IDC_LISTE = 1100, IDC_HAUT = 1101;
  static constexpr int kLargeur = 360, kHauteur = 260, kHauteurLigne = 16;
  static constexpr int kMarge = 8, kHautListe = 44, kBasListe = 36;

  // `racine`: the top folder ("" : the whole file system); `dossier`: the one to preselect.
  CNavigateurDossiers(const std::string& racine, const std::string& titre, const std::string& dossier);

  const std::string& GetDossierCourant() const { return m_courant; }
  const std::vector<std::string>& GetSousDossiers() const { return m_noms; }
  int GetSelection() const { return m_selection; }
  // The folder chosen when it ended with OK.
  const std::string& GetChoix() const { return m_choix; }
  // Client rectangle of row `i` of the list as it is scrolled now.
  gfx::Rect RectLigne(int i) const;

  void Ouvrir(const std::string& dossier);  // shows that folder's folders
  void Remonter();
  void Selectionner(int i);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint() override;
  void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;
  bool OnMouseWheel(ui::UINT flags, int delta, gfx::Point p) override;
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;
  bool PreTranslateMessage(ui::MSG* msg) override;

 private:
  gfx::Rect RectListe() const;
  int LignesVisibles() const;
  int LigneSous(gfx::Point p) const;
  void Defiler();

  std::string m_racine, m_titre, m_preselection;
  std::string m_courant;
  std::vector<std::string> m_noms;
  int m_selection = -1;
  int m_premiere = 0;
  std::string m_choix;
  ui::Button m_ok, m_annuler, m_haut;
};

class CDirDialog {
 public:
  CDirDialog() = default;
  virtual ~CDirDialog() = default;
  // Shows the browser; true with the chosen folder in m_strPath, false when cancelled or when
  // the root is no folder.
  bool Parcourir(ui::Window* owner = nullptr);

  std::string m_strPath;      // the folder to preselect, then the one chosen
  std::string m_strRoot;      // "" for the whole file system
  std::string m_strTitle;     // "" for none
  int m_iImageIndex = 0;      // row of the chosen folder in its parent's list (-1: the current one)
};

// The chosen folder, or `dossier` when the learner cancels.
std::string ChoisirDossier(ui::Window* parent, const std::string& dossier);
