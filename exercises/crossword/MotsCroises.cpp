// The crossword's grid: generation from the glossary, checking, score, archive form.
#include "exercises/crossword/MotsCroises.h"

#include <algorithm>
#include <cmath>

#include "content/data/Glossaire.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/Latin1.h"
#include "platform/base/Random.h"
#include "screens/draw/Teintes.h"
#include "screens/msgbox/Information.h"

namespace {

constexpr unsigned kTexteAucunMot = 4785;
constexpr gfx::Color kNeutre = gfx::PALETTERGB(0, 0, 0);
// Right and wrong letters in the look's shades of them that read on white and on the sun.
constexpr gfx::Color kJuste = teinte::Palette(teinte::kJusteTexte);
constexpr gfx::Color kFaux = teinte::Palette(teinte::kFauxTexte);
// Buffer value of a free cell that may not take a letter (a neighbour line holds one beside it).
constexpr char kInterdit = 2;

bool IsAnglais(int langue) { return langue == 14 || langue == 15; }

}  // namespace

FenMotsCroises::FenMotsCroises() = default;
FenMotsCroises::~FenMotsCroises() { CurseurTenu(false); }

bool FenMotsCroises::Creer(ui::Window* parent) {
  return Create(parent, {0, 0, 0, 0}, kIdControle, "Mots-Crois\xE9s", true);
}

bool FenMotsCroises::IsRefuse(int c) const {
  // Takes a code, not a char: callers convert through unsigned char, or accented letters could
  // arrive negative and pass as accepted.
  return c > 0 && c < 255 && m_strRefuses.find(char(c)) != std::string::npos;
}

void FenMotsCroises::Redimensionner(int d1, int d2) {
  // The four grids keep the same dimensions, because loops index them with the same x and y.
  m_solution.Redimensionner(d1, d2);
  m_reponse.Redimensionner(d1, d2);
  m_definitions.Redimensionner(d1, d2);
  m_couleurs.Redimensionner(d1, d2);
}

void FenMotsCroises::Initialiser(int cote, const std::string& lettres, uint32_t graine, bool sonSeul) {
  // Seeded before Generer, whose draws for candidates, lines and directions come from base::Rand.
  base::Srand(graine);
  m_strRefuses.clear();
  for (int c = 1; c <= 254; ++c) {
    const char majuscule = char(MajusculeLatin1(c) & 0xFF);
    const char minuscule = char(MinusculeLatin1(c) & 0xFF);
    // A character is refused only when neither of its cases is among the letters: "ab" accepts a,
    // A, b and B and refuses the rest, space and hyphen included.
    if (lettres.find(majuscule) == std::string::npos && lettres.find(minuscule) == std::string::npos)
      m_strRefuses += char(c);
  }
  if (m_bCharge) {
    // A grid read back keeps its own side, whatever the settings say now.
    m_nColonnes = m_nLignes = std::max(0, m_solution.GetDim1() - 1);
  } else {
    m_nColonnes = m_nLignes = std::max(0, cote);
    Generer(sonSeul);
    m_nSolutionAffichee = 0;
  }
  Annoncer();
}

void FenMotsCroises::Annoncer() {
  if (m_nMotCourant < 0 || size_t(m_nMotCourant) >= m_mots.size() || !GetParent()) return;
  const MotCroise& m = m_mots[size_t(m_nMotCourant)];
  // The message is handled later, so it carries the address of a string held in m_mots, not of a
  // local copy.
  GetParent()->PostMessage(WM_MOT_COURANT, ui::WPARAM(&m.definition), ui::LPARAM(m.indexGlossaire));
}

// Builds the grid in stages: blacken it, gather the usable glossary forms, place one long word,
// then cross others with it, long ones first. The candidates live only for the duration of this
// call.
void FenMotsCroises::Generer(bool sonSeul) {
  const int n = m_nColonnes;
  Redimensionner(n + 1, n + 1);
  for (int x = 0; x <= n; ++x)
    for (int y = 0; y <= n; ++y) {
      m_solution(x, y) = kNoir;
      m_reponse(x, y) = kNoir;
      m_definitions(x, y) = Definition{};
      m_couleurs(x, y) = kNeutre;
    }
  m_nPlusLong = 0;
  m_mots.clear();
  m_candidats.clear();

  CGlossaire& g = m_pGlossaire ? *m_pGlossaire : GetGlossaire();
  g.ChargerTexte();
  const bool fichierSon = sonSeul && FichierExiste(g.GetFichierSon());
  for (int i = 0; i < g.GetNbFormes(); ++i) {
    std::string texte = g.GetTexteFormeNeutre(i);
    // "to run" is placed as "run"; the length test leaves a text that is nothing but "to " alone.
    if (IsAnglais(m_nLangueCours) && texte.size() > 3 && texte.compare(0, 3, "to ") == 0) texte.erase(0, 3);
    // One refused character drops the whole form, since the learner could not type it.
    if (std::any_of(texte.begin(), texte.end(), [&](char c) { return IsRefuse(static_cast<unsigned char>(c)); }))
      continue;
    if (sonSeul) {
      const int mot = g.GetFormes()[size_t(i)].mot;
      // In sound-only mode a form needs both the sound file and a sound for its own word.
      if (!fichierSon || mot >= g.GetNbMots() || !g.GetMots()[size_t(mot)].HasSon()) continue;
    }
    m_nPlusLong = std::max(m_nPlusLong, int32_t(texte.size()));
    MotCroise c;
    c.texte = texte;
    ConvertirCasse(c.texte, 3, true);
    c.definition = g.GetTraductionFormeNeutre(i);
    c.indexGlossaire = i;
    m_candidats.push_back(std::move(c));
  }
  g.LibererTexte();
  // Flags parallel to m_candidats: Placer clears one when it uses the form, so no form is placed
  // twice.
  m_candidatsLibres.assign(m_candidats.size(), 1);

  if (n > 0) {
    const bool horizontal = base::Rand() % 2 == 1;
    const int ligne = base::Rand() % n;
    // The first word has nothing to cross. If it cannot be placed the later stages are skipped, as
    // they all demand a crossing.
    if (!Placer(ligne, horizontal, 1)) {
      MessageInfo(kTexteAucunMot, msgbox::MB_OK, 1);
    } else {
      // A side of 10 gives 10 * (3 + 1) = 40 tries at long words.
      const int essaisLongs = n * (int(std::sqrt(double(n))) + 1);
      for (int i = 0; i < essaisLongs; ++i) {
        // Drawn in its own statement: as two arguments of one call, the draws would have no fixed
        // order and a seed could give different grids.
        const bool h = base::Rand() % 2 == 1;
        Placer(base::Rand() % n, h, 2);
      }
      for (int i = 0; i < 4 * n; ++i) {
        const bool h = base::Rand() % 2 == 1;
        Placer(base::Rand() % n, h, 0);
      }
      // Sweeps every line both ways until a full pass places nothing. It ends because each
      // placement uses up a candidate.
      for (bool place = true; place;) {
        place = false;
        for (int d = 0; d < n; ++d) {
          if (Placer(d, false, 0)) place = true;
          if (Placer(d, true, 0)) place = true;
        }
      }
    }
  }

  if (!m_mots.empty()) {
    const MotCroise& premier = m_mots.front();
    m_nMotCourant = 0;
    m_bHorizontalCourant = premier.horizontal;
    // The current word starts as the first one placed, with the cursor on its first cell.
    m_rectCourant = RectMot(premier);
    m_nCurseurX = m_rectCourant.left;
    m_nCurseurY = m_rectCourant.top;
  } else {
    m_nMotCourant = -1;
    m_rectCourant = {};
    m_bHorizontalCourant = true;
    m_nCurseurX = m_nCurseurY = 0;
  }
  m_candidats.clear();
  m_candidatsLibres.clear();
}

gfx::Rect FenMotsCroises::RectMot(const MotCroise& m) const {
  // Counted in cells, with right and bottom excluded: an across word of 5 letters at row 2, column
  // 3 gives (3, 2, 8, 3).
  const int l = int(m.texte.size());
  if (m.horizontal) return {m.debut, m.ligne, m.debut + l, m.ligne + 1};
  return {m.ligne, m.debut, m.ligne + 1, m.debut + l};
}

// Tries to put one free candidate on line d, a row if horizontal, else a column. Mode 1 is the
// opening word and needs no crossing; modes 2 and 0 need one and differ in the shortest length
// allowed. False means that no free candidate of that length fits the line.
bool FenMotsCroises::Placer(int d, bool horizontal, int mode) {
  const int n = m_nColonnes;
  if (m_candidats.empty() || d < 0 || d >= n) return false;
  // Reads the grid along the word's direction, so the rest of the search is the same for rows and
  // columns.
  auto cellule = [&](int i, int ligne) -> char { return horizontal ? m_solution(i, ligne) : m_solution(ligne, i); };
  std::vector<char> tampon(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    char c = cellule(i, d);
    // A letter put here would touch a parallel neighbour and form a pair that is no placed word.
    // Cells already holding a letter stay usable as crossings.
    if (c == kNoir && ((d > 0 && cellule(i, d - 1) != kNoir) || (d + 1 < n && cellule(i, d + 1) != kNoir)))
      c = kInterdit;
    tampon[size_t(i)] = c;
  }
  const int borne = std::min<int>(m_nPlusLong, 3 * n / 4);
  // With a side of 12 and a longest form of 15, the bound is min(15, 9) = 9: mode 1 asks for 9
  // letters, mode 2 for (3 + 18) / 3 = 7, mode 0 for m_nLongueurMin.
  const int longueurMin = mode == 0 ? m_nLongueurMin : mode == 1 ? borne : (3 + 2 * borne) / 3;
  const bool croisement = mode != 1;
  auto libre = [](char c) { return c == kNoir || c == kInterdit; };
  auto MemeSens = [&](int i) {
    const Definition& def = horizontal ? m_definitions(i, d) : m_definitions(d, i);
    return (horizontal ? def.horizontal : def.vertical) >= 0;
  };

  const size_t nb = m_candidats.size();
  // Starts at a random candidate and wraps round, so each is looked at once: 5 candidates from 3
  // go 3, 4, 0, 1, 2.
  const size_t premier = size_t(base::Rand()) % nb;
  std::vector<int> debuts;
  for (size_t j = 0; j < nb; ++j) {
    const size_t k = (premier + j) % nb;
    if (!m_candidatsLibres[k]) continue;
    const std::string& texte = m_candidats[k].texte;
    const int l = int(texte.size());
    if (l < std::max(longueurMin, 1) || l > n) continue;  // an empty text is no word
    debuts.clear();
    for (int s = 0; s + l <= n; ++s) {
      bool va = true, croise = false;
      for (int i = 0; i < l && va; ++i) {
        // A black cell is free, an equal letter of a word in the other direction is a crossing,
        // and anything else, kInterdit included, rules this start out.
        const char c = tampon[size_t(s + i)];
        // A letter of a word in the same direction is never shared: the new word would swallow
        // the old one, which would lose its cells.
        if (c == texte[size_t(i)] && !MemeSens(s + i)) croise = true;
        else if (c != kNoir) va = false;
      }
      // Requiring a crossing keeps each later word attached to those already placed.
      if (va && croisement && !croise) va = false;
      // The cells just before and after the word must hold no letter, or the two would read as one
      // longer word. kInterdit is fine there, as nothing is written to it.
      if (va && s > 0 && !libre(tampon[size_t(s - 1)])) va = false;
      if (va && s + l < n && !libre(tampon[size_t(s + l)])) va = false;
      if (va) debuts.push_back(s);
    }
    if (debuts.empty()) continue;
    const int s = debuts[size_t(base::Rand()) % debuts.size()];
    // Taken before the push_back below, so it equals the word's future index in m_mots.
    const int32_t numero = int32_t(m_mots.size());
    for (int i = 0; i < l; ++i) {
      const int x = horizontal ? s + i : d;
      const int y = horizontal ? d : s + i;
      // At a crossing this rewrites the same letter, and only this direction's number is set, so
      // the crossed word keeps its own.
      m_solution(x, y) = texte[size_t(i)];
      m_reponse(x, y) = ' ';
      (horizontal ? m_definitions(x, y).horizontal : m_definitions(x, y).vertical) = numero;
    }
    MotCroise mot = m_candidats[k];
    mot.ligne = d;
    mot.debut = s;
    mot.horizontal = horizontal;
    m_mots.push_back(std::move(mot));
    m_candidatsLibres[k] = 0;
    return true;
  }
  return false;
}

void FenMotsCroises::Colorer() {
  for (int x = 0; x < m_reponse.GetDim1(); ++x)
    for (int y = 0; y < m_reponse.GetDim2(); ++y) {
      const char r = m_reponse(x, y);
      // Equality is tested first, so black cells, the same in both grids, also take the right
      // colour; a blank in a letter cell stays neutral.
      if (r == m_solution(x, y)) m_couleurs(x, y) = kJuste;
      else if (r == ' ') m_couleurs(x, y) = kNeutre;
      else m_couleurs(x, y) = kFaux;
    }
}

bool FenMotsCroises::IsComplet() const {
  const size_t n = m_reponse.Nombre();
  // Black cells are compared too, so one call over the raw data settles the whole grid.
  return n == m_solution.Nombre() && std::equal(m_reponse.Donnees(), m_reponse.Donnees() + n, m_solution.Donnees());
}

bool FenMotsCroises::Verifier() {
  // Colours are refreshed even when the grid is unfinished, so the learner sees which letters are
  // wrong.
  Colorer();
  Invalidate(false);
  if (!IsComplet()) return false;
  m_nSolutionAffichee = 1;
  return true;
}

bool FenMotsCroises::AfficherSolution() {
  m_nSolutionAffichee = 1;
  // Must come before the answer is blackened below, because the colours are what keeps the record
  // of right and wrong letters. GetScore also reads the answer and gives 0 after that, so a score
  // has to be taken first.
  Colorer();
  Invalidate(false);
  if (IsComplet()) return true;
  std::fill(m_reponse.Donnees(), m_reponse.Donnees() + m_reponse.Nombre(), kNoir);
  return false;
}

double FenMotsCroises::GetScore() const {
  int lettres = 0, justes = 0;
  for (int x = 0; x < m_solution.GetDim1(); ++x)
    for (int y = 0; y < m_solution.GetDim2(); ++y) {
      // A cell shared by two words counts once. With 15 of 20 letters right the score is 0.75, and
      // a grid without letters gives 0 rather than a division by zero.
      if (m_solution(x, y) == kNoir) continue;
      ++lettres;
      if (m_reponse(x, y) == m_solution(x, y)) ++justes;
    }
  return lettres ? double(justes) / double(lettres) : 0.0;
}

CContexte* FenMotsCroises::GetContexte() const {
  if (!m_nSolutionAffichee) return nullptr;
  auto* contexte = new CContexte();
  int index = -1;
  const CGlossaire& g = m_pGlossaire ? *m_pGlossaire : GetGlossaire();
  if (m_nMotCourant >= 0 && size_t(m_nMotCourant) < m_mots.size()) {
    const int forme = m_mots[size_t(m_nMotCourant)].indexGlossaire;
    // The index may come from an archive, where it is not checked against the glossary, so it is
    // tested here; -1 stands for no word.
    if (forme >= 0 && forme < g.GetNbFormes()) index = g.GetFormes()[size_t(forme)].mot;
  }
  contexte->SetIndexGlossaire(index);
  return contexte;
}

// Every number read is checked against the grid before it is kept: word numbers of the cells, the
// current word, the cursor and each word's cells must lie inside the grid, so that nothing later
// indexes outside it.
void FenMotsCroises::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    // The order and widths written here must match the reads below. The side is not written, being
    // d1 - 1.
    const int32_t d1 = m_solution.GetDim1(), d2 = m_solution.GetDim2();
    ar << d1 << d2;
    ar.Write(m_solution.Donnees(), m_solution.Nombre());
    ar.Write(m_reponse.Donnees(), m_reponse.Nombre());
    for (size_t i = 0; i < m_definitions.Nombre(); ++i)
      ar << m_definitions.Donnees()[i].horizontal << m_definitions.Donnees()[i].vertical;
    for (size_t i = 0; i < m_couleurs.Nombre(); ++i) ar << uint32_t(m_couleurs.Donnees()[i]);
    ar << int32_t(m_mots.size());
    for (const auto& m : m_mots)
      ar << m.texte << m.definition << int32_t(m.horizontal ? 1 : 0) << m.ligne << m.debut << m.indexGlossaire;
    ar << int32_t(m_rectCourant.left) << int32_t(m_rectCourant.top) << int32_t(m_rectCourant.right)
       << int32_t(m_rectCourant.bottom);
    ar << m_nMotCourant << m_nCurseurX << m_nCurseurY << m_nSolutionAffichee << int32_t(m_bHorizontalCourant ? 1 : 0);
    return;
  }
  // The checks below count on this throwing, as they go on to use the values they tested.
  auto refuser = [&] { archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName()); };
  int32_t d1 = 0, d2 = 0;
  ar >> d1 >> d2;
  if (d1 != d2 || d1 < 1 || d1 > 256) refuser();
  const size_t cases = size_t(d1) * size_t(d2);
  // Each cell takes 14 bytes: two letters, two word numbers and a colour; 4 more hold the word
  // count. An 11 x 11 grid needs 121 * 14 + 4 = 1698, asked for before anything is allocated.
  ar.Need(uint64_t(cases) * (1 + 1 + 8 + 4) + 4);
  // Everything is read into locals and moved to the members only after the last check, so a
  // refused archive leaves the present grid as it was.
  Matrice<char> solution(d1, d2), reponse(d1, d2);
  Matrice<Definition> definitions(d1, d2);
  Matrice<unsigned> couleurs(d1, d2);
  ar.ReadExact(solution.Donnees(), cases);
  ar.ReadExact(reponse.Donnees(), cases);
  for (size_t i = 0; i < cases; ++i) ar >> definitions.Donnees()[i].horizontal >> definitions.Donnees()[i].vertical;
  for (size_t i = 0; i < cases; ++i) {
    uint32_t c = 0;
    ar >> c;
    couleurs.Donnees()[i] = c;
  }
  int32_t nombre = 0;
  ar >> nombre;
  // A word takes at least two string prefixes and four numbers.
  if (nombre < 0 || uint64_t(nombre) * 18 > ar.Remaining()) refuser();
  const int n = d1 - 1;
  std::vector<MotCroise> mots(static_cast<size_t>(nombre));
  for (auto& m : mots) {
    int32_t h = 0;
    ar >> m.texte >> m.definition >> h >> m.ligne >> m.debut >> m.indexGlossaire;
    m.horizontal = h != 0;
    // Widened to 64 bits so that a huge start read from the archive cannot overflow the sum below.
    const int64_t l = int64_t(m.texte.size());
    if (m.ligne < 0 || m.ligne >= n || m.debut < 0 || int64_t(m.debut) + l > n) refuser();
  }
  for (size_t i = 0; i < cases; ++i) {
    const Definition& def = definitions.Donnees()[i];
    // Can be checked only now that the word count is known; -1 means no word in that direction.
    if (def.horizontal < -1 || def.horizontal >= nombre || def.vertical < -1 || def.vertical >= nombre) refuser();
  }
  int32_t r[4];
  int32_t courant = 0, cx = 0, cy = 0, affichee = 0, horizontal = 0;
  ar >> r[0] >> r[1] >> r[2] >> r[3] >> courant >> cx >> cy >> affichee >> horizontal;
  // A grid of side 0 has no cell for the cursor, so the upper bound applies only when n is
  // positive.
  if (courant < -1 || courant >= nombre || cx < 0 || cy < 0 || (n > 0 && (cx >= n || cy >= n))) refuser();
  // An edge may equal n, because right and bottom lie one past the last cell.
  for (int32_t v : r)
    if (v < 0 || v > n) refuser();

  m_solution = solution;
  m_reponse = reponse;
  m_definitions = definitions;
  m_couleurs = couleurs;
  m_mots = std::move(mots);
  m_rectCourant = {r[0], r[1], r[2], r[3]};
  m_nMotCourant = courant;
  m_nCurseurX = cx;
  m_nCurseurY = cy;
  m_nSolutionAffichee = affichee ? 1 : 0;
  m_bHorizontalCourant = horizontal != 0;
  m_nColonnes = m_nLignes = n;
  // Makes a later Initialiser keep this grid instead of generating a new one.
  m_bCharge = true;
}
