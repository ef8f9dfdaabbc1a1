#pragma once
// A text window that carries one sprite button in its middle. The button belongs to the screen
// (its hover and clicks are the screen's); the window keeps its command number, moves it along
// with itself and removes it when it goes. Commands that reach the window go to its screen (the
// mouse goes there as from every text window, so the screen presses the button).
#include <string>

#include "screens/textwin/FenTexte.h"

class CBoutonDeSprite;
class CStorage;
class CVueSprite;

class CFenTexteBt : public CFenTexte {
 public:
  CFenTexteBt() = default;
  ~CFenTexteBt() override;

  // Loads button `nom` of `stockage` centred in the window with `commande` as its command; when
  // the window has a button already, that one. Null when it cannot be loaded.
  CBoutonDeSprite* CreerBouton(const CStorage& stockage, const std::string& nom, int commande);
  void SupprimerBouton();
  CBoutonDeSprite* GetBouton() const;
  int GetCommande() const { return m_nCommande; }

  void Deplacer(int x, int y, int largeur, int hauteur) override;
  void DeplacerRect(int gauche, int haut, int droite, int bas) override;

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;
  void OnDestroy() override;

 private:
  CVueSprite* Ecran() const;
  void Centrer();

  int m_nCommande = 0;
};
