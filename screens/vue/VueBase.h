#pragma once
// The base of every screen: the contract between the main window and a screen (placing,
// activating, starting, stopping, the place of the course it shows, whether a command may be
// offered) as virtual operations with neutral answers, the grey paint, and cursor routing to the
// global cursor set. A screen is made from its runtime class by name and stored into the view
// history through `Serialize`.
#include <string>

#include "coursedata/context/Contexte.h"
#include "platform/archive/Archive.h"
#include "platform/ui/Window.h"

class CDibDC;
class CInterfaceControle;

class CVueBase : public ui::Window, public archive::Object {
  VLS_DECLARE_DYNCREATE(CVueBase)
 public:
  static constexpr int kGabaritDefaut = 127;
  static constexpr gfx::Color kGris = gfx::RGB(128, 128, 128);

  CVueBase();
  explicit CVueBase(const char* nom, int gabarit = kGabaritDefaut);
  ~CVueBase() override;

  // A screen made from its runtime class (or class name); null when the class is unknown, cannot
  // be made, or is not a screen.
  static CVueBase* CreerDepuisClasse(const CRuntimeClass* classe);
  static CVueBase* CreerDepuisClasse(const std::string& nomClasse);

  // Creates the screen as a visible child of `parent` whatever `style` asks, with the runtime class
  // name as window text; a parent that is a screen becomes the parent screen.
  bool Create(ui::Window* parent, const gfx::Rect& r, ui::UINT id = 0, uint32_t style = 0);

  void Serialize(archive::Archive& ar) override;
  virtual void OnDraw(gfx::Canvas& dc);

  // 1 to 19.
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  virtual bool IsKeptInHistory() { return true; }
  virtual bool HasBarreDesTaches() { return true; }
  virtual int AjouterControle(CInterfaceControle* c);
  virtual std::string GetTitreCours();
  virtual std::string GetTitre() { return {}; }
  virtual bool IsTraduisible() { return false; }
  virtual bool IsWordToolTipEnabled() { return true; }
  virtual bool GetEtatTraduction() { return m_bTraduction != 0; }
  virtual gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY);
  virtual bool Activer() { return true; }
  virtual bool Desactiver() { return true; }
  virtual bool Demarrer() { return true; }
  virtual bool Arreter() { return true; }
  virtual CContexte* GetContexte() { return nullptr; }
  virtual void SetContexte(CContexte* contexte) { (void)contexte; }
  virtual bool IsCommandEnabled(unsigned commande);
  virtual void SetTraductionVisible(bool visible) { m_bTraduction = visible ? 1 : 0; }
  virtual bool IsTraductionVisible() { return m_bTraduction != 0; }

  CVueBase* GetParentEcran() const { return m_pParentEcran; }
  const char* GetNomEcran() const { return m_pszNom; }
  const gfx::Rect& GetRectPlace() const { return m_rectPlace; }
  int GetGabarit() const { return m_nGabarit; }

 protected:
  void OnPaint() override;
  bool OnEraseBkgnd(gfx::Canvas& dc) override;

  CVueBase* m_pParentEcran = nullptr;
  gfx::Rect m_rectPlace;
  const char* m_pszNom = "";
  uint8_t m_bTraduction = 0;
  int m_nGabarit = kGabaritDefaut;
};
