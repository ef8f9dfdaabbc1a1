/*
 * Holds a table that links phonetic symbols to their labels in several languages, and looks up
 * either from the other. Analyser fills it from text, whether that came from a file or a resource,
 * and the lookups then search the rows in order. Row numbers start at 1, and 0 means not found.
 * One table can be shared by the whole process; it is made on request, from the course folder if
 * possible and otherwise from the resource.
 */
#include "speech/phonetic/Phonetic.h"

#include <cstdio>
#include <memory>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "speech/phonetic/Ressources.h"

namespace {

using Point = CPhonetic::_PhoneticPoint;

std::string Rogner(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Cuts the next field off `ligne` at `pos`; fields end at ',', ';' or a line feed.
std::string Champ(const std::string& ligne, size_t& pos) {
  const size_t fin = ligne.find_first_of(",;\n", pos);
  std::string c = ligne.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos);
  pos = fin == std::string::npos ? ligne.size() : fin + 1;
  return Rogner(c);
}

// The row's eight strings in their order.
template <class P>
auto* Champs(P& p, int i) {
  // This order is the column order of the text, for both Analyser and Exporter, and must match the
  // header line Exporter writes. The template gives pointers to const strings for a const row.
  decltype(&p.IPA) c[8] = {&p.IPA, &p.BEng, &p.USEng, &p.Ita, &p.All, &p.Fr, &p.Esp, &p.NL};
  return c[i];
}

FournisseurRacineCours& Fournisseur() {
  static FournisseurRacineCours f;
  return f;
}
std::unique_ptr<CPhonetic>& Global() {
  static std::unique_ptr<CPhonetic> t;
  return t;
}

}  // namespace

// Gives the member that holds a language's labels, or null for a number without a column; callers
// test for null before using it.
const std::string Point::*CPhonetic::Colonne(int langue) {
  switch (langue) {
    case 13: return &Point::NL;
    case 14: return &Point::BEng;
    case 15: return &Point::USEng;
    case 17: return &Point::Fr;
    case 18: return &Point::All;
    case 23: return &Point::Ita;
    case 33: return &Point::Esp;
    default: return nullptr;
  }
}

void CPhonetic::Vider() {
  m_lignes.clear();
  m_nLignes = 0;
  m_bCharge = false;
}

bool CPhonetic::Analyser(const std::string& texte) {
  Vider();
  long attendu = 1;
  size_t debut = 0;
  while (debut <= texte.size()) {
    size_t fin = texte.find_first_of("\r\n", debut);
    if (fin == std::string::npos) fin = texte.size();
    const std::string ligne = texte.substr(debut, fin - debut) + ";";
    debut = fin + 1;
    size_t pos = 0;
    if (Champ(ligne, pos) != std::to_string(attendu)) continue;
    Point p;
    // Columns missing at the end of a short line become empty strings.
    for (int i = 0; i < 8; ++i) *Champs(p, i) = pos < ligne.size() ? Champ(ligne, pos) : std::string();
    m_lignes.push_back(std::move(p));
    ++attendu;
  }
  m_nLignes = long(m_lignes.size());
  m_bCharge = m_nLignes > 0;
  return m_bCharge;
}

bool CPhonetic::ChargerFichier(const std::string& chemin) {
  std::string texte;
  try {
    texte = base::ReadFileText(base::ResolvePath(chemin));
  } catch (const base::FileException&) {
    // A failed load empties the table rather than keeping the rows of an earlier one.
    Vider();
    return false;
  }
  if (Analyser(texte)) return true;
  Vider();
  return false;
}

bool CPhonetic::ChargerRessource(int numero) {
  std::string octets;
  if (!ChercherRessource(kTypePhonetique, numero, octets)) {
    Vider();
    return false;
  }
  return Analyser(octets);
}

const Point* CPhonetic::Ligne(long n) const {
  if (!m_bCharge || n < 1 || n > m_nLignes) return nullptr;
  return &m_lignes[size_t(n - 1)];
}

std::string CPhonetic::GetAPI(long n) const {
  const Point* p = Ligne(n);
  return p ? p->IPA : std::string();
}

std::string CPhonetic::GetLabel(int langue, long n) const {
  const Point* p = Ligne(n);
  const auto col = Colonne(langue);
  return p && col ? p->*col : std::string();
}

// When a symbol stands in several rows, the first one wins.
long CPhonetic::GetNumeroAPI(const std::string& symbole) const {
  for (size_t i = 0; i < m_lignes.size(); ++i)
    if (m_lignes[i].IPA == symbole) return long(i + 1);
  return 0;
}

long CPhonetic::GetNumeroLabel(int langue, const std::string& label) const {
  const auto col = Colonne(langue);
  // An empty cell means that the row has no label in that language, so an empty label must not
  // match one.
  if (!col || label.empty()) return 0;
  for (size_t i = 0; i < m_lignes.size(); ++i)
    if (m_lignes[i].*col == label) return long(i + 1);
  return 0;
}

std::string CPhonetic::GetAPIDeLabel(int langue, const std::string& label) const {
  const long n = GetNumeroLabel(langue, label);
  return n ? GetAPI(n) : std::string();
}

std::string CPhonetic::GetLabelDeAPI(int langue, const std::string& symbole) const {
  const long n = GetNumeroAPI(symbole);
  return n ? GetLabel(langue, n) : std::string();
}

bool CPhonetic::APIALabel(const std::string& symbole, int langue) const {
  const auto col = Colonne(langue);
  if (!col) return false;
  // Looks at every row with the symbol, while GetLabelDeAPI stops at the first. If rows 4 and 9
  // share a symbol and only 9 has a label, this is true and GetLabelDeAPI gives an empty string.
  for (const Point& p : m_lignes)
    if (p.IPA == symbole && !(p.*col).empty()) return true;
  return false;
}

bool CPhonetic::LigneALabel(long n, int langue) const { return !GetLabel(langue, n).empty(); }

bool CPhonetic::LabelExiste(const std::string& label, int langue) const {
  const auto col = Colonne(langue);
  if (!col) return false;
  for (const Point& p : m_lignes)
    if (p.*col == label) return true;
  return false;
}

bool CPhonetic::Exporter(const std::string& chemin) const {
  if (!m_bCharge) return true;
  // Analyser can read this form back: the heading is skipped because "ID" is not the expected
  // number 1, and Rogner takes off the tabs.
  std::string texte = "ID;\tIPA;\tBEng;\tUSEng;\tIta;\tAll;\tFr;\tEsp;\tNL;\n";
  for (size_t i = 0; i < m_lignes.size(); ++i) {
    const Point& p = m_lignes[i];
    texte += std::to_string(i + 1) + ";";
    for (int c = 0; c < 8; ++c) texte += "\t" + *Champs(p, c) + ";";
    texte += "\n";
  }
  try {
    base::File f(chemin, base::File::modeCreate | base::File::modeWrite);
    f.Write(texte.data(), texte.size());
    f.Close();
  } catch (const base::FileException&) {
    return false;
  }
  return true;
}

void SetFournisseurRacineCours(FournisseurRacineCours f) { Fournisseur() = std::move(f); }

CPhonetic* GetPhonetiqueGlobal() { return Global().get(); }

CPhonetic* CreerPhonetiqueGlobal() {
  // An existing table is returned as it is, so a provider set after that has no effect until
  // SupprimerPhonetiqueGlobal has been called.
  if (Global()) return Global().get();
  auto table = std::make_unique<CPhonetic>();
  std::string racine;
  bool lue = false;
  if (Fournisseur() && Fournisseur()(racine))
    lue = table->ChargerFichier(base::JoinPath(racine, "Phonetic\\table.dat"));
  if (!lue) lue = table->ChargerRessource(kRessourcePhonetique);
  // Only a table with rows is kept. If both sources fail the result is null, and the next call
  // tries again.
  if (lue) Global() = std::move(table);
  return Global().get();
}

// Pointers handed out earlier by the two functions above are invalid after this.
void SupprimerPhonetiqueGlobal() { Global().reset(); }
