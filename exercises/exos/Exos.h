#pragma once
// The program's feedback sounds and the exercise index.
//
// Sounds: the lists of praise (GOOD<n>.WAV), reproach (BAD<n>.WAV), hangman (PENDU<n>.WAV) and
// introduction (INTRO<n>.MID, else INTRO<n>.WAV) files of the program folder, each numbered from 1
// up to the first missing number; MIDI files are rendered by the synthesiser (speech/sound/MidiSynth.h)
// and played as the sound they make. A play draws one file of its list with the program's 15-bit
// generator seeded by the time in seconds (two plays in the same second pick the same file), stops
// the sound this object played before and plays the new one; a file that cannot be played is
// skipped silently, so feedback never blocks a page. Only this object's own sound is ever stopped.
//
// Index: entries of (file, type, number, state) read from the "Type%d" sections of exercise index
// files, with links from dialogue questions; random choice among the entries still to do.
//
// One object, owned by the application and installed with SetExos; everything on the
// user-interface thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Object.h"

class CSound;
class CPreferences;

// An index entry: bits 0-4 type (1..11), 5-13 number (1..511), 14-15 state (0, 1 to do; 2, 3 done).
struct ExerciceIndexe {
  uint16_t mot = 0;
  static constexpr int kNumeroMax = 511;
  static ExerciceIndexe Faire(int type, int numero, int etat) {
    return {uint16_t((type & 0x1F) | ((numero & 0x1FF) << 5) | ((etat & 3) << 14))};
  }
  int Type() const { return mot & 0x1F; }
  int Numero() const { return (mot >> 5) & 0x1FF; }
  int Etat() const { return (mot >> 14) & 3; }
  void SetEtat(int etat) { mot = uint16_t((mot & 0x3FFF) | ((etat & 3) << 14)); }
  bool AFaire() const { return Etat() <= 1; }
};

class CExos : public CObject {
 public:
  // The process-wide "last entry" position of the index: none.
  static constexpr uint16_t kAucune = 0xFFFF;

  // `preferences`: the settings (null: the program's).
  explicit CExos(CPreferences* preferences = nullptr);
  ~CExos() override;
  CExos(const CExos&) = delete;
  CExos& operator=(const CExos&) = delete;

  // ---- sounds
  // Fills the sound lists from `dossier` (ends with a separator or not).
  void ChargerSons(const std::string& dossier);
  void JouerGood();
  void JouerBad();
  void JouerPendu();
  void JouerIntroDebut();
  void JouerIntroFin();
  // Stops and forgets the sound this object played, if it still plays.
  void ArreterSon();
  // Plays a random file of `liste`; nothing at all when the list is empty.
  void JouerSon(const std::vector<std::string>& liste, bool attendre);

  const std::vector<std::string>& GetSonsGood() const { return m_good; }
  const std::vector<std::string>& GetSonsBad() const { return m_bad; }
  const std::vector<std::string>& GetSonsPendu() const { return m_pendu; }
  const std::vector<std::string>& GetSonsIntro() const { return m_intro; }
  bool IsIntroWave() const { return m_nTypeIntro == 1; }
  // The file of the sound last opened, empty when none (or after ArreterSon).
  const std::string& GetSonCourant() const { return m_strSonCourant; }

  // ---- index
  // See the operation's modes in Exos.cpp. `fichier` may be changed into the exercise file's name.
  uint16_t LireIndex(std::string& fichier, uint16_t& numero, uint16_t& type, int mode);
  // A random exercise of `type` (0: any) still to do in the current course's index; 0 when none.
  int ChercherExercice(int type);
  int GetPremierType();
  bool ExisteExercice() { return GetPremierType() != -1; }
  // The sentences of the course's dictations; the counters become 0.
  void CompterPartiesDictee();
  static int GetNbExercices(const std::string& fichier, int type);

  int GetNbPartiesDictee() const { return m_nPartiesDictee; }
  int GetCompteur1() const { return m_nCompteur1; }
  int GetCompteur2() const { return m_nCompteur2; }
  void AjouterCompteur1(int n) { m_nCompteur1 += n; }
  void AjouterCompteur2(int n) { m_nCompteur2 += n; }

  const std::vector<std::string>& GetFichiersIndex() const { return m_fichiers; }
  const std::vector<uint16_t>& GetEntreesFichier() const { return m_entreeFichier; }
  const std::vector<ExerciceIndexe>& GetEntrees() const { return m_entrees; }
  size_t GetNbLiens() const { return m_lienEntree.size(); }
  static uint16_t GetDerniereEntree();
  // The course's index file ("EXERCICE.INI" of the exercise folder); empty without a course.
  static std::string GetIndexCours();

 private:
  CPreferences& Prefs();
  bool Permis(const char* cle);
  void Remplir(const std::string& dossier, const std::string& nom, const std::string& extension,
               std::vector<std::string>& liste);
  bool ChargerFichierIndex(const std::string& fichier);
  void ViderIndex();

  CPreferences* m_pPrefs;
  std::string m_strDossier;
  std::vector<std::string> m_fichiers;
  std::vector<uint16_t> m_entreeFichier;
  std::vector<ExerciceIndexe> m_entrees;
  std::vector<uint16_t> m_lienEntree;
  std::vector<uint16_t> m_lienQuestion;
  uint8_t m_nTypeIntro = 0;
  int32_t m_nPartiesDictee = 0, m_nCompteur1 = 0, m_nCompteur2 = 0;
  std::string m_strSonCourant;
  std::unique_ptr<CSound> m_son;
  std::vector<std::string> m_bad, m_good, m_pendu, m_intro;
  // MIDI files rendered by the synthesiser: the wave file of each (empty when it gave nothing).
  std::map<std::string, std::string> m_rendusMidi;
  std::string SonJouable(const std::string& fichier);
};

// The application's object; the caller keeps ownership, null removes it (sounds then do nothing).
void SetExos(CExos* exos);
CExos* GetExos();
