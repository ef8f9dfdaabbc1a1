/*
 * Breaks a rich text into positioned lines and paints them. Composer takes the paragraphs in order
 * and passes one running y through ComposerParagraphe, which cuts the runs into words, blanks,
 * tabs and breaks and sets these on lines; Dessiner then needs only the stored lines. The pieces
 * point to fonts owned by m_polices, so lines and fonts are discarded together in Vider.
 */
#include "screens/richtext/TexteRiche.h"

#include <algorithm>
#include <cmath>

int CTexteRiche::Pixels(int twips) {
  // There are 1440 twips to the inch: 720 twips are 48 pixels at a logical width of 640 and 96 at
  // 1280.
  return int(std::lround(twips * 96.0 / 1440.0 * GetLargeurEcranPolices() / 640.0));
}

void CTexteRiche::Vider() {
  m_lignes.clear();
  m_polices.clear();
  m_nHauteur = 0;
  m_nLargeur = 0;
}

// Returns the cached font for this face, size and style, creating it on first use. The pointer
// stays good until Vider, since the map holds the fonts through unique_ptr and adding others does
// not move them.
const CPolice* CTexteRiche::Police(const text::RtfDocument& doc, const text::RtfCharFormat& f) {
  const text::RtfFont* rf = doc.Font(f.font);
  std::string nom = rf && !rf->name.empty() ? rf->name : std::string("Arial");
  const int charset = rf ? rf->charset : 0;
  // Half points are rounded up, so 21 becomes 11 points, and a size of 0 becomes 1.
  const int points = std::max(1, (f.halfPoints + 1) / 2);
  ClePolice cle{nom, points, f.bold, f.italic, charset};
  auto it = m_polices.find(cle);
  if (it != m_polices.end()) return it->second.get();
  auto p = std::make_unique<CPolice>();
  // A face that cannot be created is replaced by Arial, stored under the key that was asked for,
  // so the failed attempt is not repeated for the next run.
  if (!p->Creer(false, FaceEntry{nom, 1.0f, uint8_t(charset)}, points, f.bold, f.italic, false))
    p->Creer(false, FaceEntry{"Arial", 1.0f, 0}, points, f.bold, f.italic, false);
  const CPolice* r = p.get();
  m_polices.emplace(cle, std::move(p));
  return r;
}

void CTexteRiche::Composer(const text::RtfDocument& doc, int largeur) {
  Vider();
  m_nLargeur = std::max(0, largeur);
  int y = 0;
  for (const text::RtfParagraph& p : doc.paragraphs) ComposerParagraphe(doc, p, y);
  m_nHauteur = y;
}

namespace {

// A piece of one run that wraps as one: a word, blanks, a tab or a line break.
struct Jeton {
  enum Genre { Mot, Blanc, Tab, Retour } genre = Mot;
  std::u16string texte;
  const text::RtfRun* run = nullptr;
  bool colle = false;  // a word glued to the previous word (no blank between, another run)
};

}  // namespace

// Works in two passes: the runs are first cut into pieces, then the pieces are placed with a pen
// `x`, closing a line when the next word does not fit. `y` enters as the paragraph's top and
// leaves as its bottom.
void CTexteRiche::ComposerParagraphe(const text::RtfDocument& doc, const text::RtfParagraph& p, int& y) {
  std::vector<Jeton> jetons;
  for (const text::RtfRun& run : p.runs) {
    for (char16_t c : run.text) {
      const Jeton::Genre g = c == u'\n' ? Jeton::Retour : c == u'\t' ? Jeton::Tab : c == u' ' ? Jeton::Blanc : Jeton::Mot;
      // Only words and blanks grow; each tab or break stays a piece of its own. A piece never
      // spans two runs, because it is drawn in one font and colour.
      const bool continuer = !jetons.empty() && jetons.back().run == &run && jetons.back().genre == g &&
                             (g == Jeton::Mot || g == Jeton::Blanc);
      if (continuer) {
        jetons.back().texte += c;
        continue;
      }
      Jeton j{g, std::u16string(1, c), &run, false};
      // For "ab" in bold followed directly by "cd" in plain, "cd" is marked as glued, so the line
      // cannot break between them.
      j.colle = g == Jeton::Mot && !jetons.empty() && jetons.back().genre == Jeton::Mot;
      jetons.push_back(std::move(j));
    }
  }

  const int gauche = std::clamp(Pixels(p.leftIndent), 0, m_nLargeur);
  // The indents are added before clamping, so a negative first indent makes a hanging first line.
  const int premiere = std::clamp(Pixels(p.leftIndent + p.firstIndent), 0, m_nLargeur);
  const int droite = std::clamp(m_nLargeur - Pixels(p.rightIndent), 0, m_nLargeur);
  const text::RtfCharFormat defaut = p.runs.empty() ? text::RtfCharFormat{} : p.runs.front().format;

  CLigne ligne;
  int x = premiere;
  int debutLigne = premiere;
  // True until a word is set on the line. A word too wide for a line without words is cut there,
  // as moving it down would gain nothing.
  bool videDeMots = true;
  const text::RtfRun* dernier = p.runs.empty() ? nullptr : &p.runs.front();

  auto finirLigne = [&]() {
    // Blanks at the end of the line take no place in the alignment.
    while (!ligne.morceaux.empty() && !ligne.morceaux.back().texte.empty() &&
           std::all_of(ligne.morceaux.back().texte.begin(), ligne.morceaux.back().texte.end(),
                       [](char16_t c) { return c == u' '; }))
      ligne.morceaux.pop_back();
    int ascent = 0, descent = 0;
    for (const CMorceau& m : ligne.morceaux) {
      ascent = std::max(ascent, m.police->GetAscent());
      descent = std::max(descent, m.police->GetDescent());
    }
    // A line with nothing on it still takes the height of the last run's font, which keeps blank
    // lines and empty paragraphs visible.
    if (ligne.morceaux.empty()) {
      const CPolice* f = Police(doc, dernier ? dernier->format : defaut);
      ascent = f->GetAscent();
      descent = f->GetDescent();
    }
    int fin = debutLigne;
    for (const CMorceau& m : ligne.morceaux) fin = std::max(fin, m.x + m.largeur);
    int decalage = 0;
    if (p.align == text::RtfAlign::Right) decalage = std::max(0, droite - fin);
    // With a right edge at 200 and the text ending at 150, a centred line moves by 25. Text past
    // the edge is not moved left.
    if (p.align == text::RtfAlign::Centre) decalage = std::max(0, (droite - fin) / 2);
    for (CMorceau& m : ligne.morceaux) m.x += decalage;
    ligne.haut = y;
    ligne.ascent = ascent;
    ligne.hauteur = ascent + descent;
    y += ligne.hauteur;
    m_lignes.push_back(std::move(ligne));
    ligne = CLigne{};
    // From the second line on, the paragraph's left indent applies instead of the first-line one.
    x = debutLigne = gauche;
    videDeMots = true;
  };

  auto ajouter = [&](const std::u16string& t, const text::RtfRun& run, int largeurMorceau) {
    CMorceau m;
    m.x = x;
    m.largeur = largeurMorceau;
    m.texte = t;
    m.police = Police(doc, run.format);
    m.couleur = doc.Color(run.format.color, gfx::RGB(0, 0, 0));
    m.souligne = run.format.underline;
    ligne.morceaux.push_back(std::move(m));
    x += largeurMorceau;
  };
  auto largeurDe = [&](const std::u16string& t, const text::RtfRun& run) {
    const CPolice* f = Police(doc, run.format);
    return f->GetFace() ? f->GetFace()->Largeur(t, 0) : 0;
  };

  for (size_t i = 0; i < jetons.size(); ++i) {
    const Jeton& j = jetons[i];
    dernier = j.run;
    switch (j.genre) {
      case Jeton::Retour:
        finirLigne();
        break;
      case Jeton::Blanc:
        // Blanks at the very start of a line are dropped, so a wrapped line begins with its word;
        // after a tab has moved the pen they are kept.
        if (!videDeMots || x > debutLigne) ajouter(j.texte, *j.run, largeurDe(j.texte, *j.run));
        break;
      case Jeton::Tab: {
        int arret = -1;
        // Takes the first listed stop beyond the pen.
        for (int t : p.tabs) {
          const int px = Pixels(t);
          if (px > x) {
            arret = px;
            break;
          }
        }
        if (arret < 0) {
          const int pas = std::max(1, Pixels(720));
          // Next multiple of the half-inch step strictly beyond the pen: with a step of 48, both x
          // = 48 and x = 50 go to 96.
          arret = (x / pas + 1) * pas;
        }
        // A stop past the right edge ends the line, and the tab adds no space on the new one.
        if (arret > droite) {
          finirLigne();
        } else {
          x = arret;
        }
        break;
      }
      case Jeton::Mot: {
        // The word with the words glued to it (another run without a blank between).
        size_t k = i + 1;
        while (k < jetons.size() && jetons[k].genre == Jeton::Mot && jetons[k].colle) ++k;
        int total = 0;
        for (size_t m = i; m < k; ++m) total += largeurDe(jetons[m].texte, *jetons[m].run);
        // The glued words are measured together and move down as a whole when they do not fit
        // after earlier words.
        if (x + total > droite && !videDeMots) finirLigne();
        for (size_t m = i; m < k; ++m) {
          std::u16string reste = jetons[m].texte;
          const text::RtfRun& run = *jetons[m].run;
          while (!reste.empty()) {
            const int w = largeurDe(reste, run);
            // When the line has no width at all, the rest is set whole instead of one character
            // per line.
            if (x + w <= droite || (x == debutLigne && droite - debutLigne <= 0)) {
              ajouter(reste, run, w);
              break;
            }
            // Wider than what is left of the line: as many characters as fit (one at least on an
            // empty line), the rest on the next line.
            size_t n = 0;
            int somme = 0;
            // With 30 pixels free and characters 8 wide, three fit (24) and the fourth starts the
            // next line.
            while (n < reste.size()) {
              const int c = largeurDe(reste.substr(n, 1), run);
              if (x + somme + c > droite) break;
              somme += c;
              ++n;
            }
            // At least one character must go on an empty line; otherwise the rest would never
            // shrink and the loop would not end.
            if (n == 0 && x == debutLigne) n = 1;
            if (n > 0) ajouter(reste.substr(0, n), run, largeurDe(reste.substr(0, n), run));
            reste.erase(0, n);
            if (!reste.empty()) finirLigne();
          }
          videDeMots = false;
        }
        // The loop's own increment then resumes after the last glued word.
        i = k - 1;
        break;
      }
    }
  }
  // Closes the last line, and gives a paragraph without runs its one empty line.
  finirLigne();
}

void CTexteRiche::Dessiner(gfx::Canvas& dc, int x, int y, const gfx::Rect& clip) const {
  for (const CLigne& l : m_lignes) {
    const int haut = y + l.haut;
    // Lines are stored from top to bottom, so the first one below the clip ends the search.
    if (haut >= clip.bottom) break;
    if (haut + l.hauteur <= clip.top) continue;
    for (const CMorceau& m : l.morceaux) {
      const PoliceFace* f = m.police->GetFace();
      if (!f) continue;
      // Runs of one line share the baseline.
      const int top = haut + l.ascent - m.police->GetAscent();
      f->Dessiner(dc, x + m.x, top, m.texte, 0, m.couleur, false, gfx::RGB(255, 255, 255));
      if (m.souligne) {
        const gfx::Rect trait{x + m.x, haut + l.ascent + 1, x + m.x + m.largeur, haut + l.ascent + 2};
        dc.FillSolidRect(trait, m.couleur);
      }
    }
  }
}
