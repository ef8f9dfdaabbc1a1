/*
 * Turns a code-page text into placed words and lines, then draws them and finds the word under a
 * point. Composer drives the layout: Decouper splits the text, MarquerTrous sizes the gaps,
 * Mesurer sets the widths, Casser fills m_lignes, VerifierHauteur may ask for another pass with a
 * smaller font, and Aligner and Placer set the positions. Drawing and word lookups read m_lignes,
 * so they find nothing before Composer has run. Word positions are relative to the text's
 * rectangle, not to the canvas. The character sets that rule the cutting are built once and shared
 * by every layout.
 */
#include "screens/fonts/Texte.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/base/CodePage.h"
#include "screens/draw/Teintes.h"

namespace {

using Ensemble = std::set<unsigned>;

// Reads hexadecimal codes separated by blanks; "30-39" adds both ends and all codes between. Codes
// above FF are two-byte characters with the lead byte first, the form that CTexte::Code returns.
Ensemble Lire(const char* codes) {
  Ensemble e;
  std::istringstream in(codes);
  std::string t;
  while (in >> t) {
    auto dash = t.find('-');
    unsigned a = unsigned(std::stoul(t.substr(0, dash), nullptr, 16));
    unsigned b = dash == std::string::npos ? a : unsigned(std::stoul(t.substr(dash + 1), nullptr, 16));
    for (unsigned c = a; c <= b; ++c) e.insert(c);
  }
  return e;
}

struct Ensembles {
  Ensemble separateurs, nonFin, nonDebut;
};

// Built once: the separator, no-end and no-start sets of each script.
struct Tables {
  Ensembles occidental, japonais, chinoisSimple, chinoisTraditionnel;
  Tables() {
    // The hyphen (2D) and the apostrophe (27) are not in this list, so in a Western text "l'eau"
    // stays one word with one number.
    const Ensemble base = Lire("5F 20 09 0A 2C 3B 2E 3F 21 22 30-39 24 23 26 60 28 29 5B 5D 2A 2B 2F 3A 3C 3E 3D 5C 7C 7B 7D 25");
    occidental.separateurs = base;
    for (unsigned c : Lire("BF A1 AB BB BD BC B0")) occidental.separateurs.insert(c);
    occidental.nonFin = Lire("28 5B 3C 7B");
    occidental.nonDebut = Lire("21 25 29 2C 2D 2E 3A 3B 3F 5D 3E 7D");
    japonais.nonFin = Lire("24 28 5B 5C 7B A2 8165 8167 8169 816B 816D 816F 8171 8173 8175 8177 8179 818F 8190 8192");
    japonais.nonDebut = Lire(
        "21 25 29 2C 2E 3F 5D 7D A1 A3 A4 A5 DE DF 8141-814B 8166 8168 816A 816C 816E 8170 8172 8174 8176 8178 817A "
        "818B 818C 818D 818E 8191 8193 81F1 A7-B0 8152 8153 8154 8155 8158 815B 829F 82A1 82A3 82A5 82A7 82C1 82E1 "
        "82E3 82E5 82EC 8340 8342 8344 8346 8348 8362 8383 8385 8387 838E 8395 8396");
    chinoisSimple.nonFin = Lire("28 5B 7B A1AE A1B0 A1B2 A1B4 A1B6 A1B8 A1BA A1BC A1BE A3A8 A3AE A3B0-A3B9 A3DB A3FB");
    chinoisSimple.nonDebut = Lire(
        "21 29 2C 2E 3A 3B 3F 5D 7D A1A2-A1AD A1AF A1B1 A1B3 A1B5 A1B7 A1B9 A1BB A1BD A1BF A1C3 A3A1 A3A2 A3A7 A3A9 "
        "A3AC A3AE A3BA A3BB A3BF A3DD A3E0 A3FC A3FD");
    chinoisTraditionnel.nonFin = Lire(
        "28 5B 7B A15D A15F A161 A163 A165 A167 A169 A16B A16D A16F A171 A173 A175 A177 A179 A17B A17D A1A1 A1A3 A1A5 "
        "A1A7 A1A9 A1AB");
    chinoisTraditionnel.nonDebut = Lire(
        "21 29 2C 2E 3A 3B 3F 5D 7D A141-A15C A15E A160 A162 A164 A166 A168 A16A A16C A16E A170 A172 A174 A176 A178 "
        "A17A A17C A17E A1A2 A1A4 A1A6 A1A8 A1AA A1AC");
    // In these scripts the characters barred from a line end or start are separators too, so they
    // never join a run of ordinary letters.
    for (Ensembles* e : {&japonais, &chinoisSimple, &chinoisTraditionnel}) {
      e->separateurs = base;
      e->separateurs.insert(e->nonFin.begin(), e->nonFin.end());
      e->separateurs.insert(e->nonDebut.begin(), e->nonDebut.end());
    }
  }
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive together.
const Tables& LesTables() {
  static const Tables t;
  return t;
}

// The Western extra separators are Latin-1 marks (inverted ? and !, angle quotes, one half, one
// quarter, degree). In other code pages the same bytes are letters (0xA1 is the first Thai
// consonant, 0xBF a Polish letter), so each code page gets the bytes that show those marks there.
const Ensembles& Occidental(unsigned codePage) {
  // The lock covers both the lookup and the insertion. The reference returned outlives it because
  // a std::map does not move its nodes, and no entry is changed or erased once stored.
  static std::mutex mutex;
  static std::map<unsigned, Ensembles> parCodePage;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = parCodePage.find(codePage);
  if (it != parCodePage.end()) return it->second;
  Ensembles e = LesTables().occidental;
  if (codePage != 1252) {
    const std::u16string marques = u"\u00BF\u00A1\u00AB\u00BB\u00BD\u00BC\u00B0";
    for (unsigned b : Lire("BF A1 AB BB BD BC B0")) e.separateurs.erase(b);
    // Each high byte is decoded alone; it becomes a separator only if it gives exactly one of the
    // marks.
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
      std::u16string u = base::ToUtf16(codePage, std::string(1, char(b)));
      if (u.size() == 1 && marques.find(u[0]) != std::u16string::npos) e.separateurs.insert(b);
    }
  }
  return parCodePage.emplace(codePage, std::move(e)).first->second;
}

const Ensembles& EnsemblesDe(uint8_t charset) {
  const Tables& t = LesTables();
  switch (charset) {
    case 128: return t.japonais;
    case 134: return t.chinoisSimple;
    case 136: return t.chinoisTraditionnel;
    default: return Occidental(CodePageDuCharset(charset));
  }
}

// Thai vowels and tone marks drawn above or below the previous letter: never cut before them.
bool EstMarqueCombinante(unsigned codePage, uint8_t b) {
  return codePage == 874 && (b == 0xD1 || (b >= 0xD4 && b <= 0xDA) || (b >= 0xE7 && b <= 0xEE));
}

}  // namespace

CTexte::CTexte() = default;
CTexte::~CTexte() = default;

// Only stores the settings: lines already laid out keep their places until the next Composer. Bit
// 2 of the flags, the gap mode, is kept because it belongs to Composer and Vider.
bool CTexte::SetMiseEnPage(int largeur, int hauteur, bool parCaractere, int alignement, bool centrerVerticalement,
                           bool plusieursLignes) {
  m_nLargeur = largeur;
  m_nHauteur = hauteur;
  m_bParCaractere = parCaractere;
  m_nAlignement = alignement;
  m_nFlags = uint8_t((m_nFlags & 2) | (centrerVerticalement ? 1 : 0) | (plusieursLignes ? 4 : 0));
  return true;
}

// Caches what the layout needs from the font. Reduire later shrinks m_police, not the font passed
// in. The character set decides three things here: whether characters may take two bytes, whether
// lines are mirrored, and which code page reads the text.
void CTexte::PrendrePolice(const CPolice& p) {
  m_police = p;
  m_nHauteurPolice = m_police.GetHauteur();
  m_nExternalLeading = m_police.GetExternalLeading();
  m_nCharset = m_police.GetLogFont().lfCharSet;
  m_bDoubleOctet = m_nCharset == 128 || m_nCharset == 129 || m_nCharset == 130 || m_nCharset == 134 || m_nCharset == 136;
  m_bDroiteAGauche = m_nCharset == 177 || m_nCharset == 178;
  m_nCodePage = CodePageDuCharset(m_nCharset);
}

// Ignored while lines are laid out, since their widths were measured with the current font. To
// change it then, call Vider first or give the font to Composer.
void CTexte::SetPolice(const CPolice& police) {
  if (m_lignes.empty()) PrendrePolice(police);
}

// Drops the text, its gaps and the selection, and leaves gap mode; font, colours, margins and page
// settings stay.
void CTexte::Vider() {
  m_lignes.clear();
  m_listeMots.clear();
  m_trous.clear();
  m_nMotSel = m_nLigneSel = -1;
  m_nContexte = 0;
  m_nFlags &= uint8_t(~2);
}

// Bytes 81 41 give 0x8141 in a double-byte character set. A lead byte at the very end of the text
// has no second byte to read and is returned alone.
unsigned CTexte::Code(const std::string& s, size_t pos) const {
  const uint8_t b = uint8_t(s[pos]);
  if (m_bDoubleOctet && base::IsLeadByte(m_nCodePage, b) && pos + 1 < s.size()) return b * 256u + uint8_t(s[pos + 1]);
  return b;
}

// Tests the first character only, even when the word is a run of several separators.
bool CTexte::CommenceParNonFin(const CLigne::CMot& m) const {
  return !m.texte.empty() && EnsemblesDe(m_nCharset).nonFin.count(Code(m.texte, 0));
}

bool CTexte::CommenceParNonDebut(const CLigne::CMot& m) const {
  return !m.texte.empty() && EnsemblesDe(m_nCharset).nonDebut.count(Code(m.texte, 0));
}

// Splits the text into words that are never empty. In a Western text "Hello, you" gives "Hello"
// (number 0), ",", a blank and "you" (number 1). Blanks, line ends, separators and the words of
// the per-character mode keep number -1, which MotSousPoint treats as no word.
CTexte::Mots CTexte::Decouper(const std::string& s) const {
  Mots mots;
  const Ensembles& e = EnsemblesDe(m_nCharset);
  auto suivant = [&](size_t p) { return m_bDoubleOctet ? base::NextCharPos(m_nCodePage, s, p) : p + 1; };
  int numero = 0;
  size_t p = 0;
  while (p < s.size()) {
    const char c = s[p];
    // Carriage returns give no word, so "\r\n" counts as one line end.
    if (c == '\r') {
      ++p;
      continue;
    }
    CLigne::CMot m;
    if (c == ' ') {
      while (p < s.size() && s[p] == ' ') ++p;
      // A run of spaces becomes a single blank, the exact text that EstBlanc looks for.
      m.texte = " ";
    } else if (c == '\n') {
      ++p;
      m.texte = "\n";
    } else if (m_bParCaractere && m_bDoubleOctet) {
      const size_t debut = p;
      size_t cur = p, q = suivant(p);
      // Keep together what may not be split: after a no-end character, before a no-start one.
      while (q < s.size() && s[q] != ' ' && s[q] != '\n' && s[q] != '\r' &&
             (e.nonFin.count(Code(s, cur)) || e.nonDebut.count(Code(s, q)))) {
        cur = q;
        q = suivant(q);
      }
      m.texte = s.substr(debut, q - debut);
      p = q;
    } else {
      const bool sep = e.separateurs.count(Code(s, p)) > 0;
      size_t q = p;
      while (q < s.size() && s[q] != '\r') {
        // Space and line end are separators themselves; without this test a run of punctuation
        // would swallow them and the line could not break there. The first character of the run is
        // neither, so the loop moves at least one character.
        if (sep && (s[q] == ' ' || s[q] == '\n')) break;
        if (bool(e.separateurs.count(Code(s, q))) != sep) break;
        q = suivant(q);
      }
      m.texte = s.substr(p, q - p);
      if (!sep) m.numero = numero++;
      p = q;
    }
    mots.push_back(std::move(m));
  }
  return mots;
}

// Every gap gets the same length, so its width does not give the answer away: with "chat" and
// "oiseau" in the list, each has 6 + 2 = 8 underscores. The length is counted in bytes.
void CTexte::MarquerTrous(Mots& mots) const {
  size_t plusLong = 0;
  for (const auto& t : m_listeMots) plusLong = std::max(plusLong, t.size());
  for (auto& m : mots)
    if (!m.texte.empty() && m.texte[0] == '_') {
      m.texte.assign(plusLong + 2, '_');
      m.marque = 1;
    }
}

// Has two modes. With `ajuster` it changes no text and returns the widest word that is too wide,
// for Composer to shrink the font. Without it, such words are cut and the result is -1. Blanks may
// be too wide, since they can be dropped at a line end.
int CTexte::Mesurer(Mots& mots, bool ajuster) const {
  const int dispo = LargeurDisponible();
  int plusLarge = -1;
  for (size_t i = 0; i < mots.size(); ++i) {
    CLigne::CMot& m = mots[i];
    m.largeur = EstRetour(m) ? 0 : m_police.Largeur(m.texte, m_nEspacement);
    if (m.largeur <= dispo || EstBlanc(m)) continue;
    if (ajuster) {
      if (plusLarge < 0 || m.largeur > mots[size_t(plusLarge)].largeur) plusLarge = int(i);
      continue;
    }
    // Cut at the longest beginning that fits, never inside a character or before a combining mark;
    // a single character stays whole (and every following word is still measured).
    std::vector<size_t> coupes;
    for (size_t p = base::NextCharPos(m_nCodePage, m.texte, 0); p < m.texte.size(); p = base::NextCharPos(m_nCodePage, m.texte, p))
      if (!EstMarqueCombinante(m_nCodePage, uint8_t(m.texte[p]))) coupes.push_back(p);
    if (coupes.empty()) continue;
    // Starting from the first cut guarantees that at least one character is taken, even when it is
    // too wide, so the remainder gets shorter each time.
    size_t coupe = coupes.front();
    for (size_t c : coupes) {
      if (m_police.Largeur(m.texte.substr(0, c), m_nEspacement) > dispo) break;
      coupe = c;
    }
    // The remainder copies the word's number and mark, so both pieces still count as the same
    // word.
    CLigne::CMot reste = m;
    reste.texte = m.texte.substr(coupe);
    m.texte.resize(coupe);
    m.largeur = m_police.Largeur(m.texte, m_nEspacement);
    reste.largeur = 0;
    // The insertion may move the vector, so `m` must not be used after it. The loop reaches the
    // remainder next and cuts it again if needed: 25 characters of 10 pixels in a width of 100
    // become 10, 10 and 5.
    mots.insert(mots.begin() + long(i) + 1, std::move(reste));
  }
  return plusLarge;
}

// Fills lines greedily, segment by segment. A segment is a group of words that should stay
// together; in per-character mode it is a single word, because Decouper has already joined what
// may not be separated.
void CTexte::Casser(const Mots& mots) {
  m_lignes.clear();
  const int dispo = LargeurDisponible();
  const bool unParUn = m_bParCaractere && m_bDoubleOctet;
  size_t i = 0;
  CLigne ligne;
  int largeurLigne = 0;
  auto finirLigne = [&]() {
    while (!ligne.mots.empty() && EstBlanc(ligne.mots.back())) ligne.mots.pop_back();
    // A line holding only blanks disappears, but one holding only a line end is kept, so empty
    // lines in the text survive.
    if (!ligne.mots.empty()) m_lignes.push_back(std::move(ligne));
    ligne = CLigne();
    largeurLigne = 0;
  };
  while (i < mots.size()) {
    if (ligne.mots.empty()) {
      while (i < mots.size() && EstBlanc(mots[i])) ++i;
      if (i >= mots.size()) break;
    }
    // The segment [i, j]: up to a line end, or a blank where the line may break.
    size_t j = i;
    if (!unParUn) {
      for (; j + 1 < mots.size(); ++j) {
        if (EstRetour(mots[j])) break;
        // The blank in "Bonjour !" is no place to break, because "!" may not start a line; the
        // segment then runs on to the next suitable blank.
        if (EstBlanc(mots[j]) && j > i && !CommenceParNonFin(mots[j - 1]) && !CommenceParNonDebut(mots[j + 1])) break;
      }
    }
    int largeur = 0;
    for (size_t k = i; k <= j; ++k) largeur += mots[k].largeur;
    // The closing blank does not count for the fit: with 60 of 100 pixels used, a word of 40 and
    // its blank of 5 still go on the line.
    const int sansBlanc = EstBlanc(mots[j]) ? largeur - mots[j].largeur : largeur;
    if (largeurLigne + sansBlanc <= dispo) {
      for (size_t k = i; k <= j; ++k) ligne.mots.push_back(mots[k]);
      largeurLigne += largeur;
      i = j + 1;
      if (EstRetour(mots[j])) finirLigne();
      continue;
    }
    if (!ligne.mots.empty()) {
      // `i` is unchanged, so the same segment is tried again on an empty line.
      finirLigne();
      continue;
    }
    // Alone on its line and still too wide: as many words as fit, the first always.
    size_t k = i;
    do {
      ligne.mots.push_back(mots[k]);
      largeurLigne += mots[k].largeur;
      ++k;
    } while (k <= j && largeurLigne + mots[k].largeur <= dispo);
    const bool retour = EstRetour(ligne.mots.back());
    i = k;
    finirLigne();
    (void)retour;
  }
  finirLigne();
}

// Makes the font one pixel smaller and refreshes the cached heights; false means the smallest
// height is reached. The sign is kept, as it tells em height from cell height: -12 becomes -11,
// and 20 becomes 19. A height of 0 has no size to reduce, so it starts from the measured one.
bool CTexte::Reduire() {
  LogFont lf = m_police.GetLogFont();
  if (std::abs(lf.lfHeight) <= kHauteurMinimale && lf.lfHeight != 0) return false;
  int h = lf.lfHeight == 0 ? -m_police.GetHauteur() : lf.lfHeight;
  h += h < 0 ? 1 : -1;
  m_police.SetHauteur(h);
  m_nHauteurPolice = m_police.GetHauteur();
  m_nExternalLeading = m_police.GetExternalLeading();
  return true;
}

// False means that the font has just been reduced and Composer must lay the text out again; true
// ends the layout. Several lines in single-line mode count as too high whatever the room.
bool CTexte::VerifierHauteur(bool ajuster) {
  if (m_lignes.empty()) return true;
  const int hl = m_nHauteurPolice + m_nExternalLeading;
  const int n = int(m_lignes.size());
  const bool plusieurs = m_nFlags & 4;
  if (n * hl <= HauteurDisponible() && (n == 1 || plusieurs)) return true;
  if (ajuster && Reduire()) return false;
  // When shrinking is not allowed or no longer possible, the last lines are dropped: a height of
  // 50 holds 3 lines of 15. None may remain, and Composer then returns an empty size.
  int garde = hl > 0 ? std::max(0, HauteurDisponible() / hl) : n;
  if (!plusieurs) garde = std::min(garde, 1);
  if (garde < n) m_lignes.resize(size_t(garde));
  return true;
}

// Alignment 1 centres, 2 sets to the right, 3 justifies, and other values start at the left
// margin.
void CTexte::Aligner() {
  const int dispo = LargeurDisponible();
  for (size_t li = 0; li < m_lignes.size(); ++li) {
    CLigne& l = m_lignes[li];
    int somme = 0, blancs = 0;
    for (auto& m : l.mots) {
      somme += m.largeur;
      blancs += EstBlanc(m);
    }
    const int d = dispo - somme;
    // The last line and lines closed by a line end keep their natural blanks, which would
    // otherwise be stretched across the whole width.
    const bool justifier = m_nAlignement == 3 && li + 1 < m_lignes.size() && !l.mots.empty() && !EstRetour(l.mots.back()) && blancs > 0;
    if (justifier) {
      int rang = 0;
      for (auto& m : l.mots)
        if (EstBlanc(m)) {
          // The first blanks take the leftover pixels, so the line fills the width exactly: 17
          // pixels over 5 blanks add 4, 4, 3, 3 and 3.
          m.largeur += d / blancs + (rang < d % blancs ? 1 : 0);
          ++rang;
        }
    }
    int x = m_nMargeG;
    if (m_nAlignement == 1) x += d / 2;
    else if (m_nAlignement == 2) x += d;
    for (auto& m : l.mots) {
      m.x = x;
      x += m.largeur;
    }
    // Hebrew and Arabic lines run from right to left over the same span.
    if (m_bDroiteAGauche && !l.mots.empty()) {
      // Mirrors the places already computed: in a span from 2 to 102, a word of 30 at x = 2 moves
      // to 72. This must come after justification, which changes the widths.
      const int debut = l.mots.front().x, fin = l.mots.back().x + l.mots.back().largeur;
      for (auto& m : l.mots) m.x = debut + fin - m.x - m.largeur;
    }
  }
}

// When centred vertically, the free height is shared above, between and below the lines, but the
// space between them is limited to a fifth of the font height. With 2 lines of 20 in a height of
// 100, the share of 20 is cut to 4, and the block of 44 starts at 28.
void CTexte::Placer() {
  const int c = m_nHauteurPolice;
  const int n = int(m_lignes.size());
  if (n == 0) return;
  int haut, ecart;
  if (m_nFlags & 1) {
    ecart = (HauteurDisponible() - n * c) / (n + 1);
    if (ecart > c / 5) {
      ecart = c / 5;
      haut = m_nMargeH + (HauteurDisponible() - (n * c + (n - 1) * ecart)) / 2;
    } else {
      haut = m_nMargeH + ecart;
    }
  } else {
    haut = m_nMargeH + m_nExternalLeading;
    ecart = m_nExternalLeading;
  }
  for (auto& l : m_lignes) {
    l.haut = haut;
    haut += c + ecart;
  }
}

// Clears the previous layout before anything else, so an empty text or an invalid font leaves no
// lines and returns {0, 0}. A null `police` keeps the current font. A `listeMots` that is not null
// turns gap mode on, even when the list is empty.
gfx::Size CTexte::Composer(const std::string& texte, const CPolice* police, int contexte, bool ajuster,
                           const std::vector<std::string>* listeMots) {
  m_nMotSel = m_nLigneSel = -1;
  m_lignes.clear();
  m_listeMots.clear();
  m_trous.clear();
  m_nContexte = contexte;
  m_nFlags &= uint8_t(~2);
  if (police) PrendrePolice(*police);
  if (listeMots) {
    m_nFlags |= 2;
    m_listeMots = *listeMots;
  }
  if (texte.empty() || !m_police.IsValide()) return {0, 0};
  for (;;) {
    // Each pass splits the original text again, because Mesurer may have cut words for the larger
    // font.
    Mots mots = Decouper(texte);
    // Must come before measuring, as it changes the length of the gap words.
    if (IsModeTrous()) MarquerTrous(mots);
    int trop = Mesurer(mots, ajuster);
    // Fitting: shrink until the widest word fits (or the font reaches its smallest height).
    while (trop >= 0 && Reduire()) {
      trop = Mesurer(mots, ajuster);
    }
    // The font can shrink no further, so the words that are still too wide are cut.
    if (trop >= 0) Mesurer(mots, false);
    Casser(mots);
    if (IsModeTrous()) {
      m_trous.clear();
      for (size_t li = 0; li < m_lignes.size(); ++li)
        for (size_t mi = 0; mi < m_lignes[li].mots.size(); ++mi)
          if (m_lignes[li].mots[mi].texte[0] == '_') m_trous.push_back({int(mi), int(li)});
    }
    if (VerifierHauteur(ajuster)) break;
  }
  Aligner();
  Placer();
  if (m_lignes.empty()) return {0, 0};
  int large = 0;
  for (const auto& l : m_lignes) {
    int s = 0;
    for (const auto& m : l.mots) s += m.largeur;
    large = std::max(large, s);
  }
  // Justified lines are meant to fill the rectangle, so the full width is reported rather than the
  // widest line.
  if (m_nAlignement == 3) large = m_nLargeur;
  // The space above the first line is counted again below the last: lines at 28 and 52 with a font
  // of 20 give 52 + 20 + 28 = 100.
  const int haut = m_lignes.back().haut + m_nHauteurPolice + m_lignes.front().haut;
  return {large, haut};
}

namespace {
// Text dark enough to stand on the sun; light text keeps the inverted selection.
bool Sombre(gfx::Color c) { return gfx::GetRValue(c) + gfx::GetGValue(c) + gfx::GetBValue(c) < 384; }
}  // namespace

// Draws at (x, y) the layout made by Composer, measuring nothing again. The background, when there
// is one, covers the whole rectangle and not just the lines.
void CTexte::Dessiner(gfx::Canvas& dc, int x, int y) {
  if (m_lignes.empty()) return;
  const bool fond = m_couleurFond != kAucuneCouleur;
  if (fond) dc.FillSolidRect(gfx::Rect{x, y, x + m_nLargeur, y + m_nHauteur}, m_couleurFond);
  for (size_t li = 0; li < m_lignes.size(); ++li) {
    const CLigne& l = m_lignes[li];
    for (size_t mi = 0; mi < l.mots.size(); ++mi) {
      const CLigne::CMot& m = l.mots[mi];
      // Gaps are left empty for the controls placed over them; GetRectMot gives their rectangles.
      if (EstRetour(m) || (IsModeTrous() && !m.texte.empty() && m.texte[0] == '_')) continue;
      const int px = x + m.x, py = y + l.haut;
      if (int(mi) == m_nMotSel && int(li) == m_nLigneSel && Sombre(m_couleurTexte)) {
        // The look's selection: dark text on the sun.
        m_police.Dessiner(dc, px, py, m.texte, m_nEspacement, m_couleurTexte, true, teinte::Palette(teinte::kSoleil));
      } else if (int(mi) == m_nMotSel && int(li) == m_nLigneSel) {
        // The text and background colours change places, with white standing in when there is no
        // background. A selected word does not show its mark colour.
        m_police.Dessiner(dc, px, py, m.texte, m_nEspacement, fond ? m_couleurFond : gfx::RGB(255, 255, 255), true,
                          m_couleurTexte);
      } else {
        m_police.Dessiner(dc, px, py, m.texte, m_nEspacement, m.marque ? m_couleurMarque : m_couleurTexte, fond,
                          m_couleurFond);
      }
    }
  }
}

// Takes a point relative to the text's rectangle and returns {word, line}, or {-1, -1} for a
// blank, punctuation, a gap or empty space.
std::pair<int, int> CTexte::MotSousPoint(int x, int y) const {
  const int c = m_nHauteurPolice;
  for (size_t li = 0; li < m_lignes.size(); ++li) {
    const int haut = m_lignes[li].haut;
    int debut = haut - c / 2;
    // Each line also answers for half a font height above and below it, up to the middle of the
    // space shared with its neighbour. Lines at 28 and 52 with a font of 20 meet at 50, which
    // belongs to the second.
    if (li > 0) debut = std::max(debut, (m_lignes[li - 1].haut + c + haut) / 2);
    else debut = std::max(debut, 0);
    int fin = haut + c * 3 / 2;
    if (li + 1 < m_lignes.size()) fin = std::min(fin, (haut + c + m_lignes[li + 1].haut) / 2);
    else fin = std::min(fin, m_nHauteur);
    if (y < debut || y >= fin) continue;
    const auto& mots = m_lignes[li].mots;
    for (size_t mi = 0; mi < mots.size(); ++mi)
      if (x >= mots[mi].x && x <= mots[mi].x + mots[mi].largeur) {
        if (mots[mi].numero < 0) return {-1, -1};
        return {int(mi), int(li)};
      }
    return {-1, -1};
  }
  return {-1, -1};
}

// Also selects the word, which Dessiner then highlights; an index out of range clears the
// selection and returns an empty text.
std::string CTexte::GetMot(int mot, int ligne) {
  if (ligne < 0 || ligne >= int(m_lignes.size()) || mot < 0 || mot >= int(m_lignes[size_t(ligne)].mots.size())) {
    m_nMotSel = m_nLigneSel = -1;
    return {};
  }
  m_nMotSel = mot;
  m_nLigneSel = ligne;
  return m_lignes[size_t(ligne)].mots[size_t(mot)].texte;
}

// One pixel taller than the rectangle of GetRectMot. An index out of range gives an empty
// rectangle.
gfx::Rect CTexte::GetPositionMot(int mot, int ligne) const {
  if (ligne < 0 || ligne >= int(m_lignes.size()) || mot < 0 || mot >= int(m_lignes[size_t(ligne)].mots.size())) return {};
  const CLigne& l = m_lignes[size_t(ligne)];
  const CLigne::CMot& m = l.mots[size_t(mot)];
  return {m.x, l.haut, m.x + m.largeur, l.haut + m_nHauteurPolice + 1};
}

// Returns the index of the last gap, not the count: 2 for three gaps and -1 for none. With `n` out
// of range the rectangle is empty but the result is the same, so a caller can ask for it first.
int CTexte::GetRectMot(int n, gfx::Rect& rect) const {
  rect = {};
  if (n >= 0 && n < int(m_trous.size())) {
    const auto [mot, ligne] = m_trous[size_t(n)];
    const CLigne& l = m_lignes[size_t(ligne)];
    const CLigne::CMot& m = l.mots[size_t(mot)];
    rect = {m.x, l.haut, m.x + m.largeur, l.haut + m_nHauteurPolice};
  }
  return int(m_trous.size()) - 1;
}

// The mark is kept in the laid-out word, so the next Composer loses it and it must be set again.
void CTexte::MarquerMot(int mot, int ligne, bool marque) {
  if (ligne < 0 || ligne >= int(m_lignes.size()) || mot < 0 || mot >= int(m_lignes[size_t(ligne)].mots.size())) return;
  m_lignes[size_t(ligne)].mots[size_t(mot)].marque = marque ? 1 : 0;
}
