#pragma once
// Light-weight controls of the option pages: push buttons, check boxes and sliders that are not
// windows. Each is bound to one sprite button of the page's skin and driven by the page's mouse
// messages through a small state machine; a user action is reported to the page as WM_CHAR with
// the control id as the character code.
//
// The controls reach the sprite button and the page through the two interfaces below, so that they
// do not depend on the screen classes; the sprite screen implements them over its own buttons.
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

// What a control asks of its sprite button (states: 0 normal, 1 pressed, 2 hovered, 3 disabled;
// image sets counted from 1).
class IBoutonCtrl {
 public:
  virtual ~IBoutonCtrl() = default;
  virtual void SetActif(bool actif) = 0;
  virtual int GetEtat() const = 0;
  virtual int GetJeu() const = 0;
  virtual void SetEtat(int etat, int jeu) = 0;
  virtual bool IsVisible() const = 0;
  // The rectangle of the current picture, in the page's client coordinates.
  virtual gfx::Rect GetRect() const = 0;
  // Moves the button and its sprite (the page repaints the old and new places).
  virtual void SetPosition(gfx::Point p) = 0;
};

class IPageCtrl {
 public:
  virtual ~IPageCtrl() = default;
  virtual ui::Window* GetFenetre() = 0;
  virtual IBoutonCtrl* GetBouton(int id) = 0;
};

class CCtrl {
 public:
  enum Evenement {
    kDedans = 0, kDehors = 1, kGlisseDedans = 2, kGlisseDehors = 3, kLacheDedans = 4, kLacheDehors = 5,
    kPresseDedans = 6, kPresseDehors = 7, kActiver = 9, kDesactiver = 10
  };
  CCtrl(IPageCtrl* page, int id) : m_pPage(page), m_nId(id) {}
  virtual ~CCtrl() = default;

  virtual void SetRect(int gauche, int haut, int droite, int bas) { m_rect = {gauche, haut, droite, bas}; }
  virtual void SetActif(bool actif) { m_bActif = actif; }
  virtual bool OnLButtonUp(int x, int y);
  virtual bool OnLButtonDown(int x, int y);
  virtual bool OnMouseMove(int x, int y, bool boutonTenu);
  // Whether the state changed; the base has no state.
  virtual bool TraiterEvenement(int evenement) { (void)evenement; return true; }

  int GetId() const { return m_nId; }
  const gfx::Rect& GetRect() const { return m_rect; }
  bool IsActif() const { return m_bActif; }

 protected:
  bool Dedans(int x, int y) const { return m_rect.Contains({x, y}); }
  void Envoyer(ui::LPARAM l);

  IPageCtrl* m_pPage;
  int m_nId;
  gfx::Rect m_rect;
  bool m_bActif = true;
};

// A control with only the base fields.
class CTxt : public CCtrl {
 public:
  CTxt(IPageCtrl* page, int id, const char* texte) : CCtrl(page, id) { (void)texte; }
};

class CPushButton : public CCtrl {
 public:
  enum Etat { kInactif = 0, kNormal = 1, kSurvole = 2, kPresse = 3 };
  CPushButton(IPageCtrl* page, int id);
  void SetActif(bool actif) override;
  bool TraiterEvenement(int evenement) override;
  // Sets the state directly, with the look that the state machine gives it.
  void SetEtat(int etat);
  int GetEtat() const { return m_nEtat; }
  IBoutonCtrl* GetBouton() const { return m_pBouton; }

 protected:
  void Entrer(int etat);
  void Look(int look);
  void LireRect();

  int m_nEtat = kNormal;
  IBoutonCtrl* m_pBouton = nullptr;
};

class CSlideButton : public CPushButton {
 public:
  CSlideButton(IPageCtrl* page, int idBouton, int gauche, int haut, int droite, int bas);
  bool OnLButtonDown(int x, int y) override;
  bool OnMouseMove(int x, int y, bool boutonTenu) override;

  void SetPlage(int minimum, int maximum);
  int GetValeur() const;
  void SetValeur(int valeur);
  // The knob's position on the track, 0 to 1 (0 for an empty track).
  float GetPosition() const;
  void PlacerPosition(float q);
  void SetGlisseLibre(bool libre) { m_bLibre = libre; }
  const gfx::Rect& GetPiste() const { return m_piste; }

 private:
  int ValeurSous(int x) const;
  void PlacerGauche(int gauche);

  gfx::Rect m_piste;
  bool m_bLibre = true;
  int m_nMin = 0, m_nMax = 100;
};

class CCheckButton : public CCtrl {
 public:
  CCheckButton(IPageCtrl* page, int id);
  void SetActif(bool actif) override;
  bool TraiterEvenement(int evenement) override;
  void SetCoche(bool coche);
  bool IsCoche() const { return m_nEtat == 0 || m_nEtat == 2 || m_nEtat == 4; }
  int GetEtat() const { return m_nEtat; }

 private:
  void Entrer(int etat);

  int m_nEtat = 3;
  IBoutonCtrl* m_pBouton = nullptr;
};

// A page's controls, owned; every mouse event goes to all of them in order.
class ControlList {
 public:
  ControlList() = default;
  ~ControlList() { Vider(); }
  ControlList(const ControlList&) = delete;
  ControlList& operator=(const ControlList&) = delete;

  void Ajouter(CCtrl* c) { m_liste.push_back(c); }
  void OnLButtonDown(gfx::Point p);
  void OnLButtonUp(gfx::Point p);
  void OnMouseMove(gfx::Point p, bool boutonTenu);
  CCtrl* Chercher(int id) const;
  void Vider();
  size_t GetCount() const { return m_liste.size(); }

 private:
  std::vector<CCtrl*> m_liste;
};
