#pragma once
// The light-weight controls on a sprite screen: `CPageCtrlSprite` offers a CVueSprite (an option
// page) to its controls and hands out one `CBoutonCtrlSprite` per button id.
//
// A button adapter finds its sprite button by id at every call rather than keeping a pointer, so a
// screen that loads its skin again (and so makes new buttons) leaves no control pointing at a
// deleted one; while the skin has no such button the adapter answers a disabled, hidden,
// empty button and changes nothing.
#include <map>
#include <memory>

#include "screens/controls/Controls.h"
#include "screens/vue/VueSprite.h"

class CBoutonCtrlSprite : public IBoutonCtrl {
 public:
  CBoutonCtrlSprite(CVueSprite* page, int id) : m_pPage(page), m_nId(id) {}

  void SetActif(bool actif) override;
  int GetEtat() const override;
  int GetJeu() const override;
  void SetEtat(int etat, int jeu) override;
  bool IsVisible() const override;
  gfx::Rect GetRect() const override;
  void SetPosition(gfx::Point p) override;

  CBoutonDeSprite* GetBouton() const;
  int GetId() const { return m_nId; }

 private:
  CVueSprite* m_pPage;
  int m_nId;
};

class CPageCtrlSprite : public IPageCtrl {
 public:
  explicit CPageCtrlSprite(CVueSprite* page) : m_pPage(page) {}

  ui::Window* GetFenetre() override { return m_pPage; }
  // The adapter of button `id`, null when the page has no such button now. The adapter stays
  // valid as long as this object.
  IBoutonCtrl* GetBouton(int id) override;

 private:
  CVueSprite* m_pPage;
  std::map<int, std::unique_ptr<CBoutonCtrlSprite>> m_boutons;
};
