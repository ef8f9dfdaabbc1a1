#pragma once
// The owner-drawn context menus: each item is drawn on a tiled background picture with a 20 x 20
// icon and its text in font 0 of the font table; a "%s" in the text is replaced by an insert text
// drawn in font 9 (a course-language font). All items of a menu get the size of the largest.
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
