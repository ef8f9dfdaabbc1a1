#pragma once
// The help viewer "AideTx": one topic of the help file (its title over its rich text, scrolled by
// the wheel and the page keys), the contents page (the titles of the contents topics) or the
// keyword page (the keywords that start with what the learner types; Up, Down and Return choose).
// A click on a line of a list opens its topic. Its own buttons: contents, keywords, the help page
// seen before, the help on help. It shows what the help service asks (`CServiceAide`), and keeps
// the page on show in the view history.
#include <string>
#include <vector>

#include "screens/fonts/Police.h"
#include "screens/richtext/FenRtf.h"
#include "screens/vue/VueSprite.h"
#include "shell/help/ServiceAide.h"

class CVueAideTexte : public CVueSprite, public IVisionneuseAide {
  VLS_DECLARE_DYNCREATE(CVueAideTexte)
 public:
  static constexpr const char* kNom = "AideTx";
  static constexpr unsigned kTitre = 5170;
  // Buttons.
  static constexpr int kSommaire = 5028, kMotsCles = 5027, kRetour = 5033, kAideSurAide = 5010;
  // The main window's back command, which leaves the viewer.
  static constexpr int kQuitter = 3784;
  // Layout rectangles of the skin: the heading, the body, the search line (keyword page).
  static constexpr int kRectTitre = 1, kRectCorps = 2, kRectRecherche = 3;
  static constexpr ui::UINT kIdRtf = 2130;
  static constexpr unsigned kTexteAbsent = 5188, kTexteAucunMot = 5189, kTexteSommaire = 5190,
                            kTexteMotsCles = 5191, kTexteRecherche = 5187, kTexteFichier = 5193;

  struct LigneListe {
    std::string texte;
    uint32_t sujet = 0;
  };

  CVueAideTexte();
  ~CVueAideTexte() override;

  void Serialize(archive::Archive& ar) override;
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void PostCharger(CStorage& stockage) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  // IVisionneuseAide: the page asked for, the page on show kept for "back".
  void Montrer(const DemandeAide& demande) override;

  const DemandeAide& GetDemande() const { return m_demande; }
  const std::string& GetEntete() const { return m_strEntete; }
  const std::vector<LigneListe>& GetListe() const { return m_liste; }
  const std::string& GetRecherche() const { return m_strRecherche; }
  // The search box of the keyword page, in the screen's coordinates.
  const gfx::Rect& GetRectRecherche() const { return m_rectRecherche; }
  int GetChoix() const { return m_nChoix; }
  size_t GetNombreRetours() const { return m_pile.size(); }
  const CFenRtf& GetCorps() const { return m_rtf; }
  // The list line at a client point, -1 for none.
  int LigneAuPoint(gfx::Point p) const;
  gfx::Rect RectLigne(int ligne) const;
  int GetPremiereLigne() const { return m_nPremier; }
  int LignesVisibles() const;
  // The scroll bar beside a list longer than its place (empty otherwise), and its handle.
  bool IsDefilable() const;
  gfx::Rect RectBarre() const;
  gfx::Rect RectCurseurBarre() const;
  // Types one character (code page byte string) into the search, or removes the last (Back).
  void Taper(const std::string& caractere);
  void Effacer();
  // Opens the topic of list line `ligne`.
  bool OuvrirLigne(int ligne);

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  bool OnMouseWheel(ui::UINT flags, int delta, gfx::Point p) override;
  void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) override;
  void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags) override;
  // Escape leaves the viewer for the screen it was opened from; so does Back, unless it has a
  // character of the keyword search to take away. Whichever window of the viewer has the focus.
  bool PreTranslateMessage(ui::MSG* msg) override;

 private:
  // Shows the page of `m_demande` (no history change).
  void Afficher();
  void RemplirMotsCles();
  void Defiler(int lignes);
  void ChoisirLigne(int ligne);
  gfx::Rect ZoneListe() const;
  int HauteurLigne() const;
  int LargeurBarre() const;
  void AjusterBoutons();
  const CFichierAide* Fichier() const;

  DemandeAide m_demande;
  std::vector<DemandeAide> m_pile;
  std::string m_strEntete;
  std::vector<LigneListe> m_liste;
  std::string m_strRecherche;
  bool m_bQuitte = false;
  int m_nChoix = -1;
  int m_nSurvol = -1;
  int m_nPremier = 0;
  gfx::Rect m_rectTitre, m_rectCorps, m_rectRecherche;
  CFenRtf m_rtf;
  CPolice m_policeTitre;
  CPolice m_policeListe;
  bool m_bCharge = false;
};
