#pragma once
// The countdown clock as an element of a back-buffered screen: the clock's run and bars
// (CChrono), its look read from the screen's skin, and the road from the clock to the screen
// (its window, invalidation through the back buffer, the time-up as the element notification).
//
// Skin elements: sprites 3116 (mode 0), 3117 (modes 1 and 2) and 3118 (mode 3) are the
// backgrounds, each optional; layout rectangle 3110 is the element's place on the screen, 3111,
// 3112, 3114 and 3115 are relative to its top-left (counter bar and caption in mode 3, time bar,
// caption). The captions are the localized texts 3111 (counter) and 3113 (time) in a copy of font
// 0 at 7 points scaled to the screen width, in palette white.
#include <memory>

#include "screens/chrono/Chrono.h"
#include "screens/fonts/Police.h"
#include "screens/vue/BufferView.h"
#include "screens/vue/Sprite.h"

class CElementChrono : public CChrono, public CInterfaceControle, private IEcranChrono {
 public:
  static constexpr int kSpriteFond = 3116, kSpriteFondSimple = 3117, kSpriteFondDouble = 3118;
  static constexpr unsigned kTexteCompteur = 3111, kTexteTemps = 3113;
  static constexpr int kTaillePolice = 7;

  CElementChrono();
  ~CElementChrono() override;

  // The clock's window becomes a child of the screen; CUserException when it cannot be made.
  void SetVue(CBufferView* vue) override;
  // Stops the run (waiting for its worker), destroys the window, forgets the screen.
  int Detacher() override;
  // Reads the sprites, the layout and makes the font; true. A missing rectangle raises the
  // storage's file exception.
  bool Charger(CBufferView* vue, CStorage& stockage) override;
  // Background, captions and bars where they meet `r` (the screen's client coordinates).
  void Dessiner(const gfx::Rect& r) override;

  CBufferView* GetVue() const { return CInterfaceControle::GetVue(); }
  // The background of a display mode: its own sprite, else the mode-3 one, else none.
  CSprite* GetFond(int mode) const;
  CSprite* GetSpriteCharge(int numero) const;
  const CPolice* GetPolice() const { return m_pPolice.get(); }

 private:
  ui::Window* GetFenetreEcran() override;
  void InvaliderZone(const gfx::Rect& r) override;
  void OnControle(CChrono* element, int code) override;
  void Legende(gfx::Canvas& dc, unsigned texte, const gfx::Rect& r);

  std::unique_ptr<CSprite> m_sprites[3];
  CSprite* m_fonds[4] = {};
  std::unique_ptr<CPolice> m_pPolice;
};
