#pragma once
// The owner-drawn context menus: each item is drawn on a tiled background picture with a 20 x 20
// icon and its text in font 0 of the font table; a "%s" in the text is replaced by an insert text
// drawn in font 9 (a course-language font). All items of a menu get the size of the largest.
//
// The background picture and the icon strip are loaded once for the process by the first menu:
// "FONMENUL" (8 bits or fewer) or "FONMENUE" from the program folder, and the icon strip and its
// mask from the program's bitmap resources (333 "ICONSMENU" and 332 "ICONSMENUMASK", 20 x 20
// icons side by side, the mask's non-black pixels left out). Without them the menus are drawn on
// the menu face colour and without icons.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Menu.h"

class CPolice;

class BaseMenu : public ui::Menu {
 public:
  static constexpr int kHauteurMinimale = 21;
  BaseMenu(int idIcones = 333, int idMasque = 332);
  ~BaseMenu() override;

  void DrawItem(ui::DRAWITEMSTRUCT* d) override;
  void MeasureItem(ui::MEASUREITEMSTRUCT* m) override;
  virtual void Construire(int a, int b) { (void)a; (void)b; }

  void AjouterItem(const std::string& texte, uint16_t icone, unsigned commande, const std::string& insert = {});
  void AjouterItemId(unsigned idTexte, uint16_t icone, unsigned commande, const std::string& insert = {});
  void AjouterSousMenu(const std::string& texte, uint16_t icone, BaseMenu* sousMenu, const std::string& insert = {});
  void AjouterSousMenuId(unsigned idTexte, uint16_t icone, BaseMenu* sousMenu, const std::string& insert = {});
  // An item of text `idTexte` for any menu: drawn with its icon when `menu` is one of these, else a
  // plain item whose text holds the insert in place of "%s".
  static void AjouterA(ui::Menu* menu, unsigned idTexte, uint16_t icone, unsigned commande, const std::string& insert = {});

  // Loads the background picture from `dossier` (ending in '/') and the icon strip of the two
  // resources again, for the process; what cannot be read is left out.
  static void ChargerRessources(const std::string& dossier, int idIcones = 333, int idMasque = 332);
  static const gfx::Img& GetFond();
  static const gfx::Img& GetIcones();  // 24 bits, left-out pixels in the transparent colour

  // Lays item `pos` out (and draws it when `dc` is given) in `r`; answers its size.
  gfx::Size Composer(gfx::Canvas* dc, const gfx::Rect& r, int pos);
  int GetLargeur() const { return m_nLargeur; }
  int GetHauteur() const { return m_nHauteur; }
  BaseMenu* GetParentMenu() const { return m_pParent; }
  const std::string& GetInsert(int pos) const { return m_inserts[size_t(pos)]; }

 private:
  std::vector<std::string> m_textes;
  std::vector<std::string> m_inserts;
  std::vector<uint16_t> m_icones;
  BaseMenu* m_pParent = nullptr;
  int m_nHauteur = 0;
  int m_nLargeur = 0;
};
