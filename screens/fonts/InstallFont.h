#pragma once
// The faces of a language: which five faces the screens use for a language, at which size ratios
// and character set, read from the language's ".fcg" file. Font files that come with a course are
// made available to this program only (never copied into the system), and only from plain file
// names inside the font-file folder.
#include <cstdint>
#include <map>
#include <string>

struct FaceEntry {
  std::string nom;
  float ratio = 1.0f;
  uint8_t charset = 0;
};

struct JeuPolices {
  FaceEntry faces[5];
  bool complet = false;
  int utilisations = 0;
};

class InstallFont {
 public:
  struct Exception {};

  // The standard faces, by slot: "Arial", "Times New Roman", "Courier New", "MS Sans Serif" and
  // the phonetic face.
  static const FaceEntry kFacesStandard[5];
  static const uint8_t kPitchFamily[5];

  // Both folders become "<program folder>Fonts" when it exists, else stay empty.
  InstallFont();
  virtual ~InstallFont();

  // Raise InstallFont::Exception when the folder does not exist.
  void SetDossier(const std::string& dossier);
  void SetDossierConfiguration(const std::string& dossier);
  const std::string& GetDossier() const { return m_strDossier; }
  const std::string& GetDossierConfiguration() const { return m_strDossierConfiguration; }

  // The set of the language's code ("symbol" for index 0).
  const JeuPolices& GetJeuPolicesLangue(int indexLangue);
  // Built on first request; rebuilt while incomplete until asked for over ten times.
  const JeuPolices& GetJeuPolices(const std::string& code);

  // Makes a face's style available: nothing when an installed face of that name and character set
  // has the style already, else registers the file for this program. False when the file is
  // missing, outside the font-file folder or no font.
  bool Installer(const std::string& face, const std::string& fichier, uint8_t charset, bool gras, bool italique);

 private:
  bool LireFichier(const std::string& chemin, uint8_t charset, bool installer, JeuPolices& jeu);

  std::string m_strDossier;
  std::string m_strDossierConfiguration;
  std::map<std::string, JeuPolices> m_mapJeux;
};

// The process-wide object.
InstallFont& TheInstallFont();
