#include "tracking/names/ListeEleves.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "coursedata/base/MessageSink.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/Latin1.h"
#include "platform/archive/Archive.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"

namespace Eleves {

namespace {

constexpr size_t kLongueurCode = 6;
constexpr size_t kLongueurCodeMax = 31;

bool Lettre(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string SansBarre(std::string code) {
  if (!code.empty() && (code.back() == '\\' || code.back() == '/')) code.pop_back();
  return code;
}

// "LISTE.TXT" open and locked for the life of the object.
class Verrou {
 public:
  ~Verrou() {
    if (fd_ >= 0) ::close(fd_);
  }
  // One attempt: false when the file cannot be opened or another holds it.
  bool Essayer(const std::string& chemin) {
    int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Another account's list in a shared class folder may not be ours to write: the lock needs
    // only to open it, the list itself is replaced through the folder.
    if (fd < 0 && errno == EACCES) fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat tenu, nomme;
    // The file must still be the one of that name: a writer may have renamed a new one over it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &tenu) != 0 || ::stat(chemin.c_str(), &nomme) != 0 ||
        tenu.st_ino != nomme.st_ino || tenu.st_dev != nomme.st_dev) {
      ::close(fd);
      return false;
    }
    fd_ = fd;
    return true;
  }

 private:
  int fd_ = -1;
};

bool Existe(const std::string& chemin) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(base::ResolvePath(chemin), ec));
}

}  // namespace

std::string CodeDeNom(const std::string& nom) {
  std::string code;
  for (unsigned char c : nom) {
    if (code.size() >= kLongueurCode) break;
    if (Lettre(c)) code += char(c);
    else if (c < 128) code += '_';  // one per character: stored codes are looked up, never made again
  }
  code += "00";
  for (char& c : code)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return code;
}

bool CodeValable(const std::string& code) {
  if (code.empty() || code.size() > kLongueurCodeMax) return false;
  for (unsigned char c : code)
    if (!Lettre(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

bool NomValable(const std::string& nom) {
  if (nom.empty() || nom.front() == ' ' || nom.back() == ' ' || nom.front() == '[' || nom.front() == ';') return false;
  for (unsigned char c : nom)
    if (c < 0x20 || c == 0x7F || c == '=') return false;
  return true;
}

std::vector<std::string> CaracteresRefuses(unsigned codePage, const std::string& utf8) {
  std::vector<std::string> refuses;
  const std::u16string u = base::Utf8ToUtf16(utf8);
  for (size_t i = 0; i < u.size();) {
    const size_t n = (u[i] >= 0xD800 && u[i] < 0xDC00 && i + 1 < u.size()) ? 2 : 1;
    const std::u16string un = u.substr(i, n);
    i += n;
    const char16_t c = un[0];
    // Held only when it comes back from the code page as it was: no '?' and no look-alike.
    bool tenu = c >= 0x20 && c != 0x7F && c != u'=';
    if (tenu) {
      const std::string octets = base::FromUtf16(codePage, un);
      tenu = !octets.empty() && base::ToUtf16(codePage, octets) == un;
    }
    const std::string car = base::Utf16ToUtf8(un);
    if (!tenu && std::find(refuses.begin(), refuses.end(), car) == refuses.end()) refuses.push_back(car);
  }
  return refuses;
}

bool MemeNom(const std::string& a, const std::string& b, unsigned codePage) {
  return a.size() == b.size() && MajusculesTexte(a, codePage) == MajusculesTexte(b, codePage);
}

std::string EcrireSerie(const std::map<std::string, std::string>& codes) {
  archive::MemoryStream m;
  CArchive ar(m, CArchive::store);
  ar.WriteCount(codes.size());
  for (const auto& [code, nom] : codes) ar << code << nom;
  ar.Close();
  return std::string(m.Data().begin(), m.Data().end());
}

std::map<std::string, std::string> LireSerie(const std::string& octets, const std::string& nomFichier) {
  archive::MemoryStream m(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(), nomFichier);
  CArchive ar(m, CArchive::load);
  std::map<std::string, std::string> codes;
  const uint64_t n = ar.ReadCount(2);  // two length bytes at least per entry
  for (uint64_t i = 0; i < n; ++i) {
    std::string code, nom;
    ar >> code >> nom;
    codes[code] = nom;
  }
  return codes;
}

std::string TexteListe(const std::map<std::string, std::string>& codes) {
  std::string texte = std::string("[") + kSection + "]\r\n";
  for (const auto& [code, nom] : codes) texte += nom + "=" + code + "\r\n";
  return texte;
}

ListeEleves::ListeEleves(std::string dossier, unsigned codePage)
    : m_strDossier(std::move(dossier)), m_codePage(codePage) {
  if (m_strDossier.empty() || (m_strDossier.back() != '\\' && m_strDossier.back() != '/')) m_strDossier += '\\';
}

std::string ListeEleves::Chemin(const char* nom) const { return m_strDossier + nom; }

void ListeEleves::Pause() const {
  if (m_pause) m_pause();
  else base::clock().SleepMs(kPauseMs);
}

namespace {

// The code of the first learner of that name in a parsed "LISTE.TXT"; empty when none.
std::string CodeDansListe(const base::IniFile& liste, const std::string& nom, unsigned codePage) {
  for (const auto& cle : liste.Keys(kSection)) {
    if (!MemeNom(cle, nom, codePage)) continue;
    const std::string code = SansBarre(liste.GetString(kSection, cle));
    if (CodeValable(code)) return code;
  }
  return {};
}

}  // namespace

ListeEleves::Recherche ListeEleves::Chercher(const std::string& nom, std::string& code) const {
  code.clear();
  if (!NomValable(nom) || !FichierExiste(Chemin(kListe))) return Recherche::absent;
  base::IniFile liste;
  for (int i = 0;; ++i) {
    bool lu = false;
    liste = base::IniFile::Load(base::ResolvePath(Chemin(kListe)), &lu);
    if (lu) break;
    if (!FichierExiste(Chemin(kListe))) return Recherche::absent;
    if (i + 1 >= kTentatives) {
      AfficherMessage(kTexteErreurFichier, msgbox::MB_OK, base::NormalizeSeparators(Chemin(kListe)));
      return Recherche::illisible;
    }
    Pause();
  }
  code = CodeDansListe(liste, nom, m_codePage);
  if (code.empty()) return Recherche::absent;
  code += "\\";
  return Recherche::trouve;
}

std::string ListeEleves::ChercherEleve(const std::string& nom) const {
  std::string code;
  return Chercher(nom, code) == Recherche::trouve ? code : std::string();
}

std::string ListeEleves::AjouterEleve(const std::string& nom) {
  if (!NomValable(nom)) return {};
  auto pause = [this] { Pause(); };
  auto echec = [](const std::string& fichier) {
    AfficherMessage(kTexteErreurFichier, msgbox::MB_OK, base::NormalizeSeparators(fichier));
    return std::string();
  };
  // 1. The list, held for the whole addition.
  const std::string liste = base::ResolvePath(Chemin(kListe));
  Verrou verrou;
  for (int i = 0;; ++i) {
    if (verrou.Essayer(liste)) break;
    if (i + 1 >= kTentatives) return echec(Chemin(kListe));
    pause();
  }
  // 2. The map of codes. A file that cannot be read, or is damaged, is never written over.
  std::map<std::string, std::string> codes;
  const std::string serie = base::ResolvePath(Chemin(kSerie));
  if (FichierExiste(Chemin(kSerie))) {
    std::string octets;
    for (int i = 0;; ++i) {
      try {
        octets = base::ReadFileText(serie);
        break;
      } catch (const base::FileException&) {
        if (i + 1 >= kTentatives) return echec(Chemin(kSerie));
        pause();
      }
    }
    try {
      codes = LireSerie(octets, Chemin(kSerie));
    } catch (const base::FileException&) {
      return echec(Chemin(kSerie));
    }
  }
  // Learners that only the text list knows stay listed, and keep their codes to themselves. A
  // list that cannot be read is never taken as empty (it would be rewritten without them).
  base::IniFile texte;
  for (int i = 0;; ++i) {
    bool lu = false;
    texte = base::IniFile::Load(liste, &lu);
    if (lu) break;
    if (i + 1 >= kTentatives) return echec(Chemin(kListe));
    pause();
  }
  for (const auto& cle : texte.Keys(kSection)) {
    const std::string code = SansBarre(texte.GetString(kSection, cle));
    if (CodeValable(code) && !codes.count(code)) codes[code] = cle;
  }
  // Another program may have added this name since it was looked up: it keeps its one code.
  if (const std::string c = CodeDansListe(texte, nom, m_codePage); !c.empty()) return c + "\\";
  for (const auto& [c, n] : codes) {
    if (!MemeNom(n, nom, m_codePage) || !CodeValable(c)) continue;
    // Known to the map but not to the text list, which was damaged or cut short: the list is
    // written again from the map, or it would ask this learner again at every start.
    try {
      base::WriteFileAtomic(liste, TexteListe(codes));
    } catch (const base::FileException&) {
      echec(Chemin(kListe));
    }
    return c + "\\";
  }
  // 3. The first free code of the stem; a folder left by a learner no longer listed is not
  // reused, nor a name taken by anything else in the folder.
  std::string base = CodeDeNom(nom);
  base.resize(base.size() - 2);
  std::string code;
  for (int k = 0; k <= 98 && code.empty(); ++k) {
    const std::string essai = base + char('0' + k / 10) + char('0' + k % 10);
    if (!codes.count(essai) && !Existe(DossierEleve(essai))) code = essai;
  }
  if (code.empty()) {
    AfficherMessage(kTexteCodesPris, msgbox::MB_OK, nom);
    return {};
  }
  // 4 to 6. Both files, each whole or not at all.
  codes[code] = nom;
  try {
    base::WriteFileAtomic(serie, EcrireSerie(codes));
  } catch (const base::FileException&) {
    return echec(kSerie);
  }
  try {
    base::WriteFileAtomic(liste, TexteListe(codes));
  } catch (const base::FileException&) {
    return echec(kListe);
  }
  return code + "\\";
}

}  // namespace Eleves
