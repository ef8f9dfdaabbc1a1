#pragma once
// The learner-name dialog: the learner types a name; a listed learner is found, a new one is
// added after a confirmation. Ends with OK once the learner's folder exists, with cancel when the
// name is empty, the list cannot be kept or the folder cannot be made.
#include <memory>
#include <string>
#include <vector>

#include "screens/buttons/DibButton.h"
#include "screens/dialogs/Dialogue256.h"
#include "platform/ui/TextField.h"
#include "screens/fonts/Texte.h"
#include "tracking/names/ListeEleves.h"

// The name field: one line of the kit's text field in UTF-8, in the interface font. Its limit in
// bytes also holds the name once in the list's code page, which never takes more bytes.
class CChampNom : public ui::TextField {
 public:
  static constexpr size_t kLongueurMax = 63;
  static constexpr unsigned kPageUtf8 = 65001;
  CChampNom();
};

class CNomEleve : public CDialogue256 {
 public:
  static constexpr ui::UINT IDD = 117;
  static constexpr ui::UINT IDC_NOM = 1442;
  static constexpr ui::UINT IDC_INVITE = 1443;
  static constexpr ui::UINT IDC_AIDE = 57670;
  // Texts: title, prompt, and the confirmation box's title and text.
  static constexpr unsigned kTexteTitre = 12275;
  static constexpr unsigned kTexteInvite = 4791;
  static constexpr unsigned kTexteTitreAjout = 4792;
  static constexpr unsigned kTexteAjout = 4793;
  // A name the list cannot hold: the text followed by a blank and the characters it cannot hold;
  // a name that begins with '[' or ';'.
  static constexpr unsigned kTexteNomRefuse = 4807;
  static constexpr unsigned kTexteNomDebut = 4808;

  // `dossier`: the learner-list folder; a trailing backslash is added when missing.
  CNomEleve(const std::string& dossier, ui::Window* parent);
  ~CNomEleve() override;

  // Cancel at once when the learner-list folder cannot be made.
  int DoModal(ui::Window* owner = nullptr) override;

  const std::string& GetNom() const { return m_strNom; }
  // With its trailing backslash.
  const std::string& GetCode() const { return m_strCode; }
  // Learner-list folder + code.
  const std::string& GetDossierEleve() const { return m_strDossierEleve; }
  Eleves::ListeEleves& GetListe() { return m_liste; }
  // The prompt's place in the dialog and its composed lines.
  const gfx::Rect& GetRectInvite() const { return m_rectTexte; }
  const CTexte& GetInvite() const { return m_texte; }

  bool ChercherEleve(const std::string& nom);
  // How the message names refused characters (UTF-8): in quotes when the code page can show
  // them, else by their Unicode number ("U+0141"); comma-separated.
  static std::string NommerCaracteres(unsigned codePage, const std::vector<std::string>& caracteres);
  bool AjouterEleve(const std::string& nom);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void DessinerContenu(gfx::Canvas& dc) override;
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;

 private:
  std::string m_strDossierEleve;
  DibButton m_btnAnnuler, m_btnInutile, m_btnOK;
  Eleves::ListeEleves m_liste;
  CTexte m_texte;
  gfx::Rect m_rectTexte;
  std::string m_strCode;
  std::string m_strNom;
  std::unique_ptr<CChampNom> m_champ;
  bool m_bListeIllisible = false;
};
