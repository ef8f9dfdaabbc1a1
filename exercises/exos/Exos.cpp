/*
 * Plays feedback sounds for exercises and keeps an index of which exercises exist and which are
 * still to do. ChargerSons lists the numbered sound files of a folder; each play checks a
 * preference, picks one at random and holds it in m_son while it sounds. The index is read from
 * INI files on demand by LireIndex into parallel lists, entries with their file and links with
 * their question, which must grow and shrink together. The last entry looked up is remembered for
 * all CExos objects, so that a later call can set its state.
 */
#include "exercises/exos/Exos.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "coursedata/config/Preferences.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "platform/base/Random.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "speech/sound/MidiSynth.h"

namespace {

CExos* g_exos = nullptr;
// A position in m_entrees, or kAucune for none; an exact lookup in LireIndex sets it and
// ViderIndex clears it.
uint16_t g_derniereEntree = CExos::kAucune;

// The names of the sound files.
constexpr const char* kGood = "GOOD";
constexpr const char* kBad = "BAD";
constexpr const char* kPendu = "PENDU";
constexpr const char* kWav = "WAV";
constexpr const char* kIntro = "INTRO";
// The key list of an index section is read as the profile functions do, into 1024 bytes.
constexpr size_t kTailleCles = 1024;

std::string AvecSeparateur(const std::string& dossier) {
  // An empty folder stays empty, since adding "/" would turn a relative path into the root.
  if (dossier.empty() || dossier.back() == '/' || dossier.back() == '\\') return dossier;
  return dossier + "/";
}

void SemerAvecHeure() { base::Srand(uint32_t(base::clock().WallTime())); }

// The folder part of a path, its separator included.
std::string DossierDe(const std::string& chemin) {
  const size_t p = chemin.find_last_of("/\\");
  return p == std::string::npos ? std::string() : chemin.substr(0, p + 1);
}

}  // namespace

void SetExos(CExos* exos) { g_exos = exos; }
CExos* GetExos() { return g_exos; }

CExos::CExos(CPreferences* preferences) : m_pPrefs(preferences) {}

CExos::~CExos() {
  // The player must not keep a sound that goes with this object.
  if (m_son && CSoundPlayer::Global().GetSonCourant() == m_son.get()) CSoundPlayer::Global().Arreter();
  // Released before the loop deletes the rendered waves, as it may have been made from one of
  // them.
  m_son.reset();
  for (const auto& [midi, wave] : m_rendusMidi)
    if (!wave.empty()) std::remove(wave.c_str());
}

std::string CExos::SonJouable(const std::string& fichier) {
  if (!audio::IsMidiFile(fichier)) return fichier;
  if (auto it = m_rendusMidi.find(fichier); it != m_rendusMidi.end()) return it->second;
  // Rendered once, into the user's runtime folder, under a name of this process.
  const std::string wave = base::RuntimeDir() + "midi" + std::to_string(::getpid()) + "-" +
                           std::to_string(m_rendusMidi.size() + 1) + ".wav";
  // The entry exists, empty, before rendering starts. A failed rendering is thus remembered as an
  // empty path and not tried again, and JouerSon stays silent on it.
  std::string& rendu = m_rendusMidi[fichier];
  if (audio::RenderMidiToWave(fichier, wave)) rendu = wave;
  return rendu;
}

CPreferences& CExos::Prefs() { return m_pPrefs ? *m_pPrefs : ThePreferences(); }

// A missing key counts as allowed.
bool CExos::Permis(const char* cle) { return Prefs().GetBool("MAIN", cle, true); }

// ---- sounds

void CExos::Remplir(const std::string& dossier, const std::string& nom, const std::string& extension,
                    std::vector<std::string>& liste) {
  liste.clear();
  // Numbers start at 1 and the first gap ends the list: with GOOD1, GOOD2 and GOOD4 present, only
  // two are kept.
  for (int n = 1;; ++n) {
    const std::string chemin = dossier + nom + std::to_string(n) + "." + extension;
    if (!base::FileExists(chemin)) break;
    liste.push_back(chemin);
  }
}

void CExos::ChargerSons(const std::string& dossier) {
  m_strDossier = AvecSeparateur(dossier);
  Remplir(m_strDossier, kGood, kWav, m_good);
  Remplir(m_strDossier, kBad, kWav, m_bad);
  Remplir(m_strDossier, kPendu, kWav, m_pendu);
  Remplir(m_strDossier, kIntro, "MID", m_intro);
  // 0 means MIDI introductions, 1 that waves were looked for because there was no MIDI; the two
  // JouerIntro methods behave differently on it.
  m_nTypeIntro = 0;
  if (m_intro.empty()) {
    Remplir(m_strDossier, kIntro, kWav, m_intro);
    m_nTypeIntro = 1;
  }
}

void CExos::ArreterSon() {
  if (m_son) {
    // The player is shared, so it is stopped only when the sound it holds is this object's own.
    if (CSoundPlayer::Global().GetSonCourant() == m_son.get()) CSoundPlayer::Global().Arreter();
    m_son.reset();
  }
  m_strSonCourant.clear();
}

void CExos::JouerSon(const std::vector<std::string>& liste, bool attendre) {
  SemerAvecHeure();
  if (liste.empty()) return;
  // Comes before the choice, because it also empties m_strSonCourant.
  ArreterSon();
  m_strSonCourant = liste[size_t(base::Rand()) % liste.size()];
  const std::string jouable = SonJouable(m_strSonCourant);
  if (jouable.empty()) return;
  auto son = std::make_unique<CSound>(jouable);
  // A sound that cannot be read or played is left out without a word: feedback is never needed.
  if (!son->IsValide()) return;
  m_son = std::move(son);
  // A sound played without waiting must outlive this call, so m_son keeps it; after a failed or a
  // waited play it is no longer needed.
  if (!m_son->Jouer(attendre) || attendre) m_son.reset();
}

void CExos::JouerGood() {
  if (Permis("Good")) JouerSon(m_good, false);
}

void CExos::JouerBad() {
  if (Permis("Bad")) JouerSon(m_bad, false);
}

void CExos::JouerPendu() {
  if (Permis("Hangman")) JouerSon(m_pendu, false);
}

void CExos::JouerIntroDebut() {
  if (!Permis("IntroEnable")) return;
  // Uses the unnumbered INTRO.wav; the numbered waves are left for JouerIntroFin. A local sound is
  // enough here because the call waits for its end.
  if (m_nTypeIntro == 1) {
    // The start of the introduction blocks until it has ended.
    const std::string chemin = m_strDossier + kIntro + ".wav";
    if (!base::FileExists(chemin)) return;
    CSound son(chemin);
    if (son.IsValide()) son.Jouer(true);
    return;
  }
  JouerSon(m_intro, false);
}

void CExos::JouerIntroFin() {
  if (Permis("IntroEnable") && m_nTypeIntro == 1) JouerSon(m_intro, false);
}

// ---- index

uint16_t CExos::GetDerniereEntree() { return g_derniereEntree; }

std::string CExos::GetIndexCours() {
  CListeExercice* liste = GetListeExercice();
  if (!liste || liste->GetDossier().empty()) return {};
  // The name is joined directly, so the list's folder has to end with its separator.
  return liste->GetDossier() + "EXERCICE.INI";
}

void CExos::ViderIndex() {
  m_fichiers.clear();
  m_entreeFichier.clear();
  m_entrees.clear();
  m_lienEntree.clear();
  m_lienQuestion.clear();
  // It is a position in the list just emptied and would otherwise point at an unrelated entry
  // after the next load.
  g_derniereEntree = kAucune;
}

bool CExos::ChargerFichierIndex(const std::string& fichier) {
  bool ok = false;
  const base::IniFile ini = base::IniFile::Load(fichier, &ok);
  if (!ok) return false;
  // Entries and links are numbered by 16-bit positions: an index that would pass them stops there.
  const size_t position = m_fichiers.size();
  if (position >= kAucune) return false;
  m_fichiers.push_back(fichier);
  for (int t = 1; t <= CListeExercice::kNbTypes; ++t) {
    const std::string section = "Type" + std::to_string(t);
    int nb = ini.GetInt(section, "NB", 0);
    if (nb < 0) nb = 0;
    // The entry word numbers exercises in 9 bits: the ones past that cannot be told apart.
    if (nb > ExerciceIndexe::kNumeroMax) nb = ExerciceIndexe::kNumeroMax;
    size_t taille = 0;
    for (const std::string& cle : ini.Keys(section)) {
      // Each key costs its length plus a terminator, and the list one more. Keys of four letters
      // take 5 bytes, so 204 fit (1021) and the 205th ends the reading. Keys other than Q ones
      // count too.
      taille += cle.size() + 1;
      if (taille + 1 > kTailleCles) break;
      if (cle.size() < 2 || (cle[0] != 'Q' && cle[0] != 'q')) continue;
      const int q = std::atoi(cle.c_str() + 1);
      const int l = ini.GetInt(section, cle, 0);
      if (q == 0 || l < 1 || l > nb) continue;
      if (m_entrees.size() + size_t(l) - 1 >= kAucune) continue;
      // The section's entries are made only after its links, so the position is worked out ahead:
      // with 10 entries already there, "Q7=3" links question 7 to 10 + 3 - 1 = 12, where exercise
      // 3 will land.
      m_lienEntree.push_back(uint16_t(m_entrees.size() + size_t(l) - 1));
      m_lienQuestion.push_back(uint16_t(q));
    }
    for (int n = 1; n <= nb && m_entrees.size() < kAucune; ++n) {
      m_entreeFichier.push_back(uint16_t(position));
      m_entrees.push_back(ExerciceIndexe::Faire(t, n, 0));
    }
  }
  // Links past the entries actually made (a full index) are dropped.
  for (size_t i = m_lienEntree.size(); i-- > 0;)
    if (m_lienEntree[i] >= m_entrees.size()) {
      // Going backwards, an erasure moves only links already examined; both lists lose the same
      // index to stay paired.
      m_lienEntree.erase(m_lienEntree.begin() + long(i));
      m_lienQuestion.erase(m_lienQuestion.begin() + long(i));
    }
  return true;
}

// Modes: number 0xFFFF with mode <= 3 sets the state of the last entry looked up; number 0 with
// a mode other than 0 empties the index; mode 0 and number 0 chooses an exercise to do at random
// (result: the candidates' count); mode 0 and a question number follows the question's first
// link; another mode looks one exercise up and turns `fichier` into its file "Type%d.%03d".
uint16_t CExos::LireIndex(std::string& fichier, uint16_t& numero, uint16_t& type, int mode) {
  if (numero == 0xFFFF && mode <= 3) {
    // With no last entry, kAucune fails this test, as the list never grows beyond kAucune entries;
    // the call still answers 1.
    if (g_derniereEntree < m_entrees.size()) m_entrees[g_derniereEntree].SetEtat(mode);
    return 1;
  }
  SemerAvecHeure();
  if (numero == 0 && mode != 0) {
    ViderIndex();
    return 1;
  }
  size_t position = m_fichiers.size();
  for (size_t i = 0; i < m_fichiers.size(); ++i)
    if (m_fichiers[i] == fichier) position = i;
  if (position == m_fichiers.size()) {
    // Only mode 0 loads a file; an exact lookup in an index not yet read answers 0. After loading,
    // `position` is right as it stands, since the new file was added at the old end of the list.
    if (mode != 0 || !base::FileExists(fichier)) return 0;
    if (!ChargerFichierIndex(fichier)) return 0;
  }
  const uint16_t pos = uint16_t(position);

  if (mode == 0 && numero == 0) {
    std::vector<size_t> candidats;
    // Type 0 accepts any type, and the type drawn is then handed back with the number.
    for (size_t i = 0; i < m_entrees.size(); ++i)
      if (m_entreeFichier[i] == pos && (type == 0 || m_entrees[i].Type() == type) && m_entrees[i].AFaire())
        candidats.push_back(i);
    if (candidats.empty()) return 0;
    const ExerciceIndexe e = m_entrees[candidats[size_t(base::Rand()) % candidats.size()]];
    numero = uint16_t(e.Numero());
    if (type == 0) type = uint16_t(e.Type());
    return uint16_t(candidats.size() > 0xFFFF ? 0xFFFF : candidats.size());
  }
  if (mode == 0) {
    for (size_t k = 0; k < m_lienEntree.size(); ++k) {
      // Links whose exercise is in another file, of another type or no longer to do are passed
      // over, so a question with several links moves on to its next one. `numero` enters as the
      // question and leaves as the exercise.
      if (m_lienQuestion[k] != numero) continue;
      const size_t i = m_lienEntree[k];
      if (i >= m_entrees.size() || m_entreeFichier[i] != pos) continue;
      if (m_entrees[i].Type() != type || !m_entrees[i].AFaire()) continue;
      numero = uint16_t(m_entrees[i].Numero());
      return 1;
    }
    return 0;
  }
  for (size_t i = 0; i < m_entrees.size(); ++i) {
    if (m_entreeFichier[i] != pos || m_entrees[i].Type() != type || m_entrees[i].Numero() != numero) continue;
    // Remembered before the file is checked, so the state can be set even when the answer is 0.
    g_derniereEntree = uint16_t(i);
    char nom[32];
    std::snprintf(nom, sizeof nom, "Type%d.%03d", int(type), int(numero));
    // Replaces the index path: "cours/EXERCICE.INI" with type 5 and number 12 becomes
    // "cours/Type5.012".
    fichier = DossierDe(fichier) + nom;
    return base::FileExists(fichier) ? 1 : 0;
  }
  return 0;
}

int CExos::ChercherExercice(int type) {
  // A local copy, because LireIndex takes the path by reference and may change it.
  std::string index = GetIndexCours();
  if (index.empty()) return 0;
  uint16_t numero = 0, t = uint16_t(type);
  return LireIndex(index, numero, t, 0) != 0 ? numero : 0;
}

int CExos::GetPremierType() {
  for (int t = 0; t <= CListeExercice::kNbTypes; ++t)
    if (ChercherExercice(t) != 0) return t;
  return -1;
}

int CExos::GetNbExercices(const std::string& fichier, int type) {
  return base::IniFile::Load(fichier).GetInt("Type" + std::to_string(type), "NB", 0);
}

void CExos::CompterPartiesDictee() {
  m_nPartiesDictee = m_nCompteur1 = m_nCompteur2 = 0;
  const std::string index = GetIndexCours();
  if (index.empty()) return;
  const int nb = GetNbExercices(index, 5);
  const std::string dossier = DossierDe(index);
  // The second bound keeps to the numbers an index entry can hold, whatever NB says.
  for (int c = 1; c <= nb && c <= ExerciceIndexe::kNumeroMax; ++c) {
    char nom[32];
    std::snprintf(nom, sizeof nom, "Type5.%03d", c);
    const base::IniFile f = base::IniFile::Load(dossier + nom);
    const int nbExo = f.GetInt("TYPE5", "NBEXO", 0);
    // Two layouts: with NBEXO, the parts of each Type5_k section are added, so 2 exercises of 3
    // and 4 parts give 7; without it, the single NBPART counts for at most 6, so 9 gives 6.
    if (nbExo != 0) {
      for (int k = 1; k <= nbExo && k <= ExerciceIndexe::kNumeroMax; ++k) m_nPartiesDictee += f.GetInt("Type5_" + std::to_string(k), "NBPART", 0);
    } else {
      const int n = f.GetInt("TYPE5", "NBPART", 0);
      m_nPartiesDictee += n > 6 ? 6 : n;
    }
  }
}
