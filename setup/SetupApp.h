#pragma once
// Setup [EDITION]: starts the installer on the medium, or the launcher of the installed program,
// or says in a message why it does neither. The edition's "AutoBoot" registry value tells whether
// and where the product is installed. Setup holds the named locks "Sabrovint" and "Hostravine" while
// it decides, releases both before it starts a program, waits for that program up to 300 s and
// ends with code 0. Messages show in the desktop's message window titled "Setup" (standard error
// without a display, or when VLS_MSGBOX_REPONSES scripts the answers) and, for tests, go to the
// file named by VLS_MESSAGE_LOG.
#include <optional>
#include <string>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/process/NamedLock.h"
#include "platform/process/VersionMarker.h"

class CSetupApp {
 public:
  static constexpr int kWaitMs = 300000;

  CSetupApp();
  ~CSetupApp();

  // The whole run.
  bool InitInstance(int argc, const char* const* argv);

  // "%ld.%02d.%02d" of the file's version marker, text 4696 when it has none.
  static std::string GetVersionFichier(const std::string& path);
  // Up to and including the last separator before the last character.
  static std::string DossierDuChemin(const std::string& path);
  // Loads the language library of the remembered folder; its code text, "" after a message.
  std::string ChargerDllLangue();

  LanguageModule m_hLangue;
  std::string m_strDossier;
  std::string m_strEdition = "Ver35w";
  int m_nWaitMs = kWaitMs;

 private:
  void SupprimerReglages();
  void Lancer(const std::string& program, const std::vector<std::string>& args, const std::string& folder);
  enum MessageKind { kMessageA, kMessageB, kMessageD, kMessageF };
  void Message(MessageKind kind, const std::string& manquant = {});
  void AfficherMessage(const std::string& texte);

  process::NamedLock m_mutexSabrovint{"Sabrovint"};
  process::NamedLock m_mutexHostravine{"Hostravine"};
  std::string m_strDossierDepart;
};

// The medium's version is newer than the installed one: both markers read and greater as numbers.
bool VersionPlusRecente(const std::optional<process::ProductVersion>& support,
                        const std::optional<process::ProductVersion>& installee);
