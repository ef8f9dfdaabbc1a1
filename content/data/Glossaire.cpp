/*
 * Answers glossary lookups for a word met in a context: its text, its neutral form, the
 * translation and its place in the sound file. Charger reads four tables of fixed-size records
 * into memory, while texts stay in their file and are read by offset unless ChargerTexte has
 * loaded them. A context id leads through the sorted links to a word and perhaps a form.
 * ChercherMotSonore and ChercherFormeNeutre start from that link and fall back on the context's
 * own index or text when it does not fit. Charger must succeed before lookups can find anything.
 */
#include "content/data/Glossaire.h"

#include <algorithm>

#include "coursedata/context/Contexte.h"
#include "coursedata/lang/Latin1.h"
#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

namespace {

// A record file read whole; a trailing partial record is ignored.
template <class T, class F>
bool LireRecords(const std::string& chemin, size_t taille, std::vector<T>* out, F lire) {
  // An empty file still counts as read and gives no records; the result is false just when reading
  // throws.
  base::Bytes b;
  try {
    b = base::ReadFile(chemin);
  } catch (const base::FileException&) {
    return false;
  }
  out->clear();
  for (size_t i = 0; i + taille <= b.size(); i += taille) out->push_back(lire(b.data() + i));
  return true;
}

// `longueur` bytes at `offset` of a file; "" when it does not open or is too short.
std::string LireOctets(const std::string& chemin, uint32_t offset, uint32_t longueur) {
  try {
    base::File f(chemin, base::File::modeRead);
    // The sum is made in 64 bits, since in 32 bits offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10
    // and pass the test.
    if (uint64_t(offset) + longueur > f.GetLength()) return "";
    f.Seek(offset, base::File::begin);
    std::string s(longueur, '\0');
    f.ReadExact(s.data(), s.size());
    return s;
  } catch (const base::FileException&) {
    return "";
  }
}

bool IEqualsLatin1(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (MinusculeLatin1(static_cast<unsigned char>(a[i])) != MinusculeLatin1(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

CGlossaire::CGlossaire() = default;
CGlossaire::~CGlossaire() = default;

CGlossaire& GetGlossaire() {
  static CGlossaire g;
  return g;
}

void CGlossaire::Vider() {
  m_liens.clear();
  m_mots.clear();
  m_formes.clear();
  m_lettres.clear();
  m_dossier.clear();
  m_nom.clear();
  // Mode 0 stands for nothing loaded, and Charger tests it before it trusts the folder and name it
  // remembers.
  m_mode = 0;
  m_charset = 0;
  m_texte.reset();
}

// Tries the wanted name, then the fallback, then "Default", taking the first whose .txt file
// exists. If none does, or a table cannot be read, the glossary is left empty rather than keeping
// the previous one.
bool CGlossaire::Charger(const std::string& dossier, const std::string& nom, const std::string& secours, int charset) {
  const std::string d = base::WithTrailingSeparator(dossier) + "Glossary\\";
  auto existe = [&](const std::string& n) { return !n.empty() && base::FileExists(d + n + ".txt"); };
  std::string n = nom;
  if (!existe(n)) n = secours;
  if (!existe(n)) n = "Default";
  if (!existe(n)) {
    Vider();
    return false;
  }
  // Asking again for the glossary in memory costs no reading; names are compared without regard to
  // ASCII case.
  if (m_mode != 0 && base::IEqualsAscii(dossier, m_dossier) && base::IEqualsAscii(n, m_nom)) return true;

  Vider();
  m_texte.reset();
  m_fichierTexte = base::ResolvePath(d + n + ".txt");
  m_fichierSon = base::ResolvePath(d + "Tout.wav");
  if (!base::FileExists(m_fichierSon) && base::FileExists(d + "Tout.snf")) m_fichierSon = base::ResolvePath(d + "Tout.snf");
  m_fichierContexte = base::ResolvePath(d + "Tout.ctx");

  const std::string racine = d + n;
  // The chain stops at the first table that cannot be read, and the test after it then clears
  // those already filled.
  bool ok = LireRecords(base::ResolvePath(racine + ".wrd"), kTailleLien, &m_liens,
                        [](const uint8_t* p) {
                          return CLienContexte{base::GetU32(p), base::GetU16(p + 4), base::GetU16(p + 6)};
                        }) &&
            LireRecords(base::ResolvePath(racine + ".mot"), kTailleMot, &m_mots,
                        [](const uint8_t* p) {
                          CMot m;
                          m.offsetTexte = base::GetU32(p);
                          m.longueurTexte = base::GetU16(p + 4);
                          m.debutSon = base::GetU32(p + 8);
                          m.finSon = base::GetU32(p + 12);
                          m.debutDansPhrase = base::GetU16(p + 16);
                          m.longueurDansPhrase = p[18];
                          m.offsetContexte = base::GetU32(p + 20);
                          m.longueurContexte = base::GetU16(p + 24);
                          return m;
                        }) &&
            LireRecords(base::ResolvePath(racine + ".sup"), kTailleForme, &m_formes,
                        [](const uint8_t* p) {
                          CFormeNeutre f;
                          f.offsetComplement = base::GetU32(p);
                          f.longueurComplement = base::GetU16(p + 4);
                          f.offsetTraduction = base::GetU32(p + 8);
                          f.longueurTraduction = base::GetU16(p + 12);
                          f.mot = base::GetU16(p + 16);
                          return f;
                        }) &&
            LireRecords(base::ResolvePath(racine + ".idx"), kTailleLettre, &m_lettres,
                        [](const uint8_t* p) { return CLettre{base::GetU16(p), base::GetU16(p + 2)}; });
  // A glossary without words is refused, whereas empty link, form or letter tables are accepted
  // and just make their lookups fail.
  if (!ok || m_mots.empty()) {
    Vider();
    return false;
  }
  // Lookups are binary searches: a file out of order must not make them miss or loop.
  std::stable_sort(m_liens.begin(), m_liens.end(), [](const CLienContexte& a, const CLienContexte& b) { return a.id < b.id; });
  m_dossier = dossier;
  m_nom = n;
  m_charset = charset;
  m_mode = base::IEqualsAscii(n, "Default") ? 1 : 2;
  return true;
}

// Ids below 256 are refused without a search. When several links share an id, the stable sort and
// lower_bound give the first in file order. The pointer is into m_liens, so it holds until the
// next Vider or Charger that reloads.
const CGlossaire::CLienContexte* CGlossaire::ChercherLien(uint32_t id) const {
  if (id < 256 || m_liens.empty()) return nullptr;
  auto it = std::lower_bound(m_liens.begin(), m_liens.end(), id,
                             [](const CLienContexte& l, uint32_t v) { return l.id < v; });
  return it != m_liens.end() && it->id == id ? &*it : nullptr;
}

int CGlossaire::GetMot(uint32_t id) const {
  const CLienContexte* l = ChercherLien(id);
  return l ? l->mot : -1;
}

int CGlossaire::GetFormeNeutre(uint32_t id) const {
  const CLienContexte* l = ChercherLien(id);
  // 0xFFFF marks a link that has a word but no neutral form.
  return l && l->forme != 0xFFFF ? l->forme : -1;
}

int CGlossaire::GetLettre(int forme) const {
  if (!FormeValide(forme) || m_lettres.empty()) return -1;
  int r = -1;
  // Keeps the last letter that starts at or before the form: with first forms 0, 12 and 30, form
  // 15 belongs to letter 1.
  for (size_t i = 0; i < m_lettres.size(); ++i)
    if (m_lettres[i].premiereForme <= forme) r = int(i);
  return r;
}

// Without the text in memory, each call opens the file again, which is what makes full scans slow.
// A range past the end gives "" either way.
std::string CGlossaire::LireTexte(uint32_t offset, uint32_t longueur) const {
  if (longueur == 0) return "";
  if (m_texte) {
    if (uint64_t(offset) + longueur > m_texte->size()) return "";
    return m_texte->substr(offset, longueur);
  }
  return LireOctets(m_fichierTexte, offset, longueur);
}

std::string CGlossaire::GetTexteMot(int mot) const {
  if (!MotValide(mot)) return "";
  std::string t = LireTexte(m_mots[size_t(mot)].offsetTexte, m_mots[size_t(mot)].longueurTexte);
  // What follows a brace is not part of the word shown: "bank {river}" gives "bank".
  size_t accolade = t.find('{');
  if (accolade != std::string::npos) t = base::TrimRight(t.substr(0, accolade));
  return t;
}

std::string CGlossaire::GetTexteFormeNeutre(int forme) const {
  return FormeValide(forme) ? GetTexteMot(m_formes[size_t(forme)].mot) : "";
}

std::string CGlossaire::GetTraductionFormeNeutre(int forme) const {
  if (!FormeValide(forme)) return "";
  const CFormeNeutre& f = m_formes[size_t(forme)];
  std::string t = LireTexte(f.offsetTraduction, f.longueurTraduction);
  std::string out;
  size_t debut = 0;
  while (debut < t.size()) {
    size_t fin = t.find('\0', debut);
    if (fin == std::string::npos) fin = t.size();
    // Translations are stored with a zero byte between them and come out joined by commas. Testing
    // debut as well gives a separator even after an empty first entry, and a closing zero byte
    // adds nothing.
    if (!out.empty() || debut > 0) out += ", ";
    out += t.substr(debut, fin - debut);
    debut = fin + 1;
  }
  return out;
}

std::string CGlossaire::GetComplementForme(int forme) const {
  if (!FormeValide(forme)) return "";
  const CFormeNeutre& f = m_formes[size_t(forme)];
  return LireTexte(f.offsetComplement, f.longueurComplement);
}

uint32_t CGlossaire::GetCaractereLettre(int lettre) const {
  return lettre >= 0 && lettre < int(m_lettres.size()) ? m_lettres[size_t(lettre)].caractere : 0;
}

std::string CGlossaire::LireContexte(int mot) const {
  if (!MotValide(mot) || m_mots[size_t(mot)].longueurContexte == 0) return "";
  const CMot& m = m_mots[size_t(mot)];
  return LireOctets(m_fichierContexte, m.offsetContexte, m.longueurContexte);
}

bool CGlossaire::GetPlageSon(int mot, uint32_t* debutMs, uint32_t* finMs) const {
  if (!MotValide(mot) || !m_mots[size_t(mot)].HasSon()) return false;
  // Sound positions are stored in samples at 22050 Hz: to milliseconds by 1000 / 22050, truncated.
  const double k = 0.045351475;
  if (debutMs) *debutMs = uint32_t(double(m_mots[size_t(mot)].debutSon) * k);
  if (finMs) *finMs = uint32_t(double(m_mots[size_t(mot)].finSon) * k);
  return true;
}

void CGlossaire::ChargerTexte() {
  try {
    // If reading fails, the assignment does not happen and LireTexte goes on as before, from the
    // file when no text was loaded.
    m_texte = std::make_unique<std::string>(base::ReadFileText(m_fichierTexte));
  } catch (const base::FileException&) {
  }
}

void CGlossaire::LibererTexte() { m_texte.reset(); }

std::string CGlossaire::Normaliser(std::string s) const {
  // With charset 0, byte 146 is the curly apostrophe of Windows-1252; making it a plain one lets
  // both spellings compare equal.
  if (m_charset == 0) std::replace(s.begin(), s.end(), char(146), char(39));
  return s;
}

// Checks that a link's word agrees with the text of the context, so a link that no longer fits is
// not followed. A context without text cannot disagree and is accepted.
bool CGlossaire::CorrespondMot(const CContexte& contexte, int mot) const {
  std::string texteContexte = contexte.GetTexte();
  if (texteContexte.empty()) return true;
  std::string a = Normaliser(GetTexteMot(mot));
  std::string b = Normaliser(texteContexte);
  if (a == b) return true;
  // In these two exercise types the word may be just a part of the text. The test for an empty
  // word is needed because an empty string is found in any text.
  if (contexte.IsExercice() && (contexte.GetTypeExercice() == 2 || contexte.GetTypeExercice() == 3))
    return !a.empty() && b.find(a) != std::string::npos;
  return false;
}

// Reads the words one by one in table order and returns the first match, so ChargerTexte
// beforehand saves opening the file for each word.
int CGlossaire::ChercherTexteMot(const std::string& texte, bool exact) const {
  if (texte.empty()) return -1;
  for (int i = 0; i < GetNbMots(); ++i) {
    std::string t = GetTexteMot(i);
    if (exact ? t == texte : IEqualsLatin1(t, texte)) return i;
  }
  return -1;
}

int CGlossaire::ChercherTexteForme(const std::string& texte, bool exact) const {
  if (texte.empty()) return -1;
  for (int i = 0; i < GetNbFormes(); ++i) {
    std::string t = GetTexteFormeNeutre(i);
    if (exact ? t == texte : IEqualsLatin1(t, texte)) return i;
  }
  return -1;
}

// The word found is stored in mot even when the result is false, as it may exist without a sound.
// True needs its sound, both files and a recorded context.
bool CGlossaire::ChercherMotSonore(const CContexte* contexte, int* mot) const {
  int w = -1;
  if (mot) *mot = -1;
  if (!contexte) return false;
  const CLienContexte* l = ChercherLien(contexte->GetMot32());
  if (l && MotValide(l->mot) && CorrespondMot(*contexte, l->mot)) {
    w = l->mot;
  } else {
    // Reached without a usable link: the context's own index comes first, and its text is searched
    // when that index is -1.
    w = contexte->GetIndexGlossaire();
    if (w == -1) w = ChercherTexteMot(contexte->GetTexte(), false);
  }
  if (mot) *mot = w;
  if (!MotValide(w)) return false;
  const CMot& m = m_mots[size_t(w)];
  return m.HasSon() && base::FileExists(m_fichierSon) && base::FileExists(m_fichierContexte) && m.longueurContexte != 0;
}

bool CGlossaire::ChercherFormeNeutre(const CContexte* contexte, int* forme) const {
  if (forme) *forme = -1;
  if (!contexte) return false;
  int f = -1;
  bool trouve = false;
  const CLienContexte* l = ChercherLien(contexte->GetMot32());
  if (l) {
    // A link that says there is no form settles the matter, and the text is not searched.
    if (l->forme == 0xFFFF) return false;
    if (MotValide(l->mot) && CorrespondMot(*contexte, l->mot)) {
      f = l->forme;
      trouve = true;
    }
  }
  if (!trouve) {
    int a = contexte->GetIndexGlossaire();
    if (a == -1) {
      const std::string t = contexte->GetTexte();
      if (t.empty()) return false;
      f = ChercherTexteForme(t, true);
      // The exact spelling goes first, so that of two forms differing in case alone, the one
      // written as in the text wins.
      if (f < 0) f = ChercherTexteForme(t, false);
      trouve = f >= 0;
      if (!trouve) {
        a = ChercherTexteMot(t, false);
        if (a == -1) return false;
      }
    }
    if (!trouve && MotValide(a)) {
      // A word was found but no form yet: look first for a form whose own word it is, and go
      // through the links only if there is none.
      for (int i = 0; i < GetNbFormes(); ++i) {
        if (m_formes[size_t(i)].mot == a) {
          f = i;
          trouve = true;
          break;
        }
      }
    }
    if (!trouve) {
      // The shortest form among the links of the word.
      size_t meilleure = 0;
      for (const CLienContexte& lien : m_liens) {
        if (lien.mot != a || lien.forme == 0xFFFF || !FormeValide(lien.forme)) continue;
        size_t n = GetTexteFormeNeutre(lien.forme).size();
        // The strict comparison keeps the first of equally short forms. f is still -1 here until a
        // first candidate is taken.
        if (f < 0 || n < meilleure) {
          f = lien.forme;
          meilleure = n;
        }
      }
    }
  }
  // Stored before the last test, so a caller can get a form and false together when that form has
  // no translation.
  if (forme) *forme = f;
  return FormeValide(f) && m_formes[size_t(f)].longueurTraduction != 0 && base::FileExists(m_fichierTexte);
}
