// Reading the dialogue graph of a loaded course: counts, texts, numbering, links, messages, words.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "coursedata/course/CourseIndex.h"

namespace {

// Where a locution text is cut into tokens when the word under the playback position is sought.
bool EstPonctuation(unsigned char c) {
  // strchr also finds the terminating zero of the list, so c is tested first; a zero byte is no
  // separator. Digits separate, while the apostrophe and the hyphen do not: "l'eau" stays one
  // token.
  static const char kListe[] = " \t\n,;.?!\"0123456789$#&`()[]*+/:<>=\\|{}%";
  if (c != 0 && std::strchr(kListe, c)) return true;
  switch (c) {
    case 0xBF:  // inverted question mark
    case 0xA1:  // inverted exclamation mark
    case 0xAB:  // left double angle quotation mark
    case 0xBB:  // right double angle quotation mark
    case 0xBD:  // one half
    case 0xBC:  // one quarter
    case 0xB0:  // degree sign
      return true;
    default:
      return false;
  }
}

// A token and its byte offset in the text, on the same scale as the positions given by
// DecouperMots.
struct Jeton {
  size_t debut;
  std::string texte;
};

// Skips separators, then takes the run up to the next one. "Oui, 2 chats" gives "Oui" at 0 and
// "chats" at 7.
std::vector<Jeton> Tokeniser(const std::string& t) {
  std::vector<Jeton> out;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && EstPonctuation(static_cast<unsigned char>(t[i]))) ++i;
    // Separators at the end of the text would otherwise produce an empty token.
    if (i >= t.size()) break;
    size_t d = i;
    while (i < t.size() && !EstPonctuation(static_cast<unsigned char>(t[i]))) ++i;
    out.push_back({d, t.substr(d, i - d)});
  }
  return out;
}

}  // namespace

// --- Groups of a question's run ---

std::vector<CourseIndex::Groupe> CourseIndex::Groupes(int q) const {
  // Cuts the question's locutions after each nonzero mark. Marks 0, 3, 0, 0, 5 give two marked
  // groups, of 2 and 3 locutions.
  std::vector<Groupe> out;
  if (!QuestionValide(q)) return out;
  int debut = m_premiere[size_t(q - 1)];
  // m_premiere holds one entry more than there are questions, so the last question also finds its
  // end here.
  int fin = m_premiere[size_t(q)];
  Groupe g;
  g.premier = debut;
  for (int l = debut; l < fin; ++l) {
    ++g.nombre;
    if (m_marques[size_t(l)] != 0) {
      g.marque = true;
      out.push_back(g);
      g = Groupe{};
      // premier is a zero-based table index, unlike the one-based numbers that the public methods
      // take.
      g.premier = l + 1;
    }
  }
  // Locutions after the last mark form a group with marque false; callers that want answers must
  // test it.
  if (g.nombre > 0) out.push_back(g);
  return out;
}

// n counts from 1. On failure *g is left untouched. The groups are rebuilt at each call.
bool CourseIndex::GetGroupe(int q, int n, Groupe* g) const {
  if (n < 1) return false;
  std::vector<Groupe> gs = Groupes(q);
  if (size_t(n) > gs.size()) return false;
  *g = gs[size_t(n - 1)];
  return true;
}

// Gives a zero-based index. q may be one past the last question, which gives the total number of
// locutions. 0 is also the proper result for question 1, so it does not signal an error.
int CourseIndex::GetPremiereLocution(int q) const {
  if (q < 1 || size_t(q) > m_premiere.size()) return 0;
  return m_premiere[size_t(q - 1)];
}

// --- Counts ---

int CourseIndex::GetNbLocutions(int q) const { return QuestionValide(q) ? m_nbLocQ[size_t(q - 1)] : 0; }

int CourseIndex::GetNbReponses(int q) const {
  int n = 0;
  for (const Groupe& g : Groupes(q)) n += g.marque ? 1 : 0;
  return n;
}

int CourseIndex::GetNbLocutionsReponse(int q, int n) const {
  Groupe g;
  // A trailing group without a mark is no answer; the walk never leaves the question's run.
  if (!GetGroupe(q, n, &g) || !g.marque) return 0;
  return g.nombre;
}

// Runs to the header's count, not to GetNbQuestions, so m_limiteQuestions does not shorten the
// search.
int CourseIndex::GetNbReponsesMax() const {
  int m = 0;
  for (int q = 1; q <= GetNbQuestionsEntete(); ++q) m = std::max(m, GetNbReponses(q));
  return m;
}

int CourseIndex::GetNbLocutionsReponseMax(int q) const {
  int m = 0;
  for (const Groupe& g : Groupes(q))
    if (g.marque) m = std::max(m, g.nombre);
  return m;
}

// --- Texts ---

std::string CourseIndex::GetTexteQuestion(int q) const { return QuestionValide(q) ? m_textesQ[size_t(q - 1)] : ""; }

std::string CourseIndex::GetTexteLocution(int l) const { return LocutionValide(l) ? m_textesL[size_t(l - 1)] : ""; }

// A place that does not exist comes back as index 0, which LocutionValide has to refuse for the
// result to be an empty text.
std::string CourseIndex::GetTexteLocutionReponse(int q, int n, int k) const {
  return GetTexteLocution(GetIndexLocution(q, n, k));
}

std::string CourseIndex::GetTexteLocutionQuestion(int q, int i) const {
  return GetTexteLocution(GetIndexLocutionQuestion(q, i));
}

// Bounded by the loaded texts, not by GetNbMessages: after LireEntete the header may announce
// messages while this table is empty.
std::string CourseIndex::GetTexteMessageIndex(int m) const {
  return m >= 1 && size_t(m) <= m_textesM.size() ? m_textesM[size_t(m - 1)] : "";
}

// The first locution of the group that carries a message decides. A group without a mark is
// accepted here too.
std::string CourseIndex::GetTexteMessage(int q, int n) const {
  Groupe g;
  if (!GetGroupe(q, n, &g)) return "";
  for (int l = g.premier; l < g.premier + g.nombre; ++l)
    if (m_messageL[size_t(l)] != 255) return GetTexteMessageIndex(m_messageL[size_t(l)] + 1);
  return "";
}

std::string CourseIndex::GetTexteMessageLocutionQuestion(int q, int i) const {
  return GetTexteMessageIndex(GetNumeroMessage(GetIndexLocutionQuestion(q, i)));
}

// --- Numbering ---

bool CourseIndex::GetPositionLocution(int l, int* question, int* reponse, int* locution) const {
  // Reverse of GetIndexLocution. With questions of 2 and 3 locutions, m_premiere is 0, 2, 5; l = 4
  // gives idx 3, hence question 2. If the locution at index 2 has a mark, the result is answer 2,
  // locution 1.
  if (!LocutionValide(l)) return false;
  int idx = l - 1;
  int Q = int(m_nbLocQ.size());
  // Looks for the first question whose end lies beyond idx; a question without locutions ends
  // where it starts and is passed over.
  int q = 1;
  while (q <= Q && m_premiere[size_t(q)] <= idx) ++q;
  if (q > Q) return false;
  int n = 1, k = 1;
  for (int i = m_premiere[size_t(q - 1)]; i < idx; ++i) {
    // A mark closes the group of its own locution, so the count changes for the one that follows.
    if (m_marques[size_t(i)] != 0) {
      ++n;
      k = 1;
    } else {
      ++k;
    }
  }
  // Callers may pass null for the numbers they do not need.
  if (question) *question = q;
  if (reponse) *reponse = n;
  if (locution) *locution = k;
  return true;
}

// Searches for the locution carrying message m. False also covers a message that no locution
// carries. m - 1 stays below 255, the value for no message, because the header counts at most 255
// messages.
bool CourseIndex::GetPositionMessage(int m, int* question, int* reponse, int* locution) const {
  if (m < 1 || m > int(m_textesM.size())) return false;
  for (size_t l = 0; l < m_messageL.size(); ++l)
    if (m_messageL[l] == m - 1) return GetPositionLocution(int(l + 1), question, reponse, locution);
  return false;
}

int CourseIndex::GetIndexLocution(int q, int n, int k) const {
  // Each earlier group holds at least one locution, so place k of group n needs n + k - 1
  // locutions in the question. This refuses impossible requests before the groups are built.
  if (!QuestionValide(q) || n < 1 || k < 1 || n + k - 1 > GetNbLocutions(q)) return 0;
  Groupe g;
  if (!GetGroupe(q, n, &g) || k > g.nombre) return 0;
  // Zero-based premier plus one-based k gives a one-based locution number: premier 2 and k 1 give
  // 3.
  return g.premier + k;
}

// Here i runs through the whole question, across the borders of its groups.
int CourseIndex::GetIndexLocutionQuestion(int q, int i) const {
  if (!QuestionValide(q) || i < 1 || i > GetNbLocutions(q)) return 0;
  return m_premiere[size_t(q - 1)] + i;
}

// --- Links and marks ---

int CourseIndex::GetQuestionSuivante(int q, int n) const {
  // The mark that closes an answer is also the number of the question it leads to. It is returned
  // as stored, without a check that this question exists.
  Groupe g;
  if (!GetGroupe(q, n, &g) || !g.marque) return 0;
  return m_marques[size_t(g.premier + g.nombre - 1)];
}

// Returns the question owning the first mark equal to q; if several answers lead to q, the
// earliest in table order wins. q = 0 must be refused, since 0 stands for no mark and would match
// plain locutions.
int CourseIndex::GetQuestionPrecedente(int q) const {
  if (q < 1) return 0;
  for (size_t l = 0; l < m_marques.size(); ++l) {
    if (m_marques[l] == q) {
      int question = 0;
      GetPositionLocution(int(l + 1), &question);
      return question;
    }
  }
  return 0;
}

int CourseIndex::GetMarqueFin(int l) const { return LocutionValide(l) ? m_marques[size_t(l - 1)] : 0; }

int CourseIndex::GetMarqueFinLocutionQuestion(int q, int i) const { return GetMarqueFin(GetIndexLocutionQuestion(q, i)); }

// --- Messages ---

bool CourseIndex::ExisteMessage(int q, int n) const {
  // Tells a message with an empty text from no message at all, which GetTexteMessage cannot do.
  Groupe g;
  if (!GetGroupe(q, n, &g)) return false;
  for (int l = g.premier; l < g.premier + g.nombre; ++l)
    if (m_messageL[size_t(l)] != 255) return true;
  return false;
}

bool CourseIndex::ExisteMessageLocutionQuestion(int q, int i) const {
  return ExisteMessageLocution(GetIndexLocutionQuestion(q, i));
}

bool CourseIndex::ExisteMessageLocution(int l) const { return GetNumeroMessage(l) != 0; }

// Turns the stored zero-based index into a one-based number, leaving 0 free to mean no message.
int CourseIndex::GetNumeroMessage(int l) const {
  if (!LocutionValide(l)) return 0;
  uint8_t m = m_messageL[size_t(l - 1)];
  return m == 255 ? 0 : m + 1;
}

// --- Kept values ---

int CourseIndex::GetAttributQuestion(int q) const { return QuestionValide(q) ? m_attrQ2[size_t(q - 1)] : 0; }
int CourseIndex::GetAttribut1Question(int q) const { return QuestionValide(q) ? m_attrQ1[size_t(q - 1)] : 0; }
int CourseIndex::GetAttributLocution(int l) const { return LocutionValide(l) ? m_attrL[size_t(l - 1)] : 0; }
int CourseIndex::GetAttributMessage(int m) const {
  return m >= 1 && size_t(m) <= m_attrM.size() ? m_attrM[size_t(m - 1)] : 0;
}
int CourseIndex::GetValeurLocution(int l) const { return LocutionValide(l) ? m_valeurL[size_t(l - 1)] : 0; }
// Table 1 is kMediaDrapeau in the order of TableMedia, the order in which Deballer fills m_medias.
bool CourseIndex::GetDrapeauQuestion(int q) const {
  return QuestionValide(q) && m_medias[1][size_t(q - 1)] != 0;
}

// --- Words ---

int CourseIndex::DecouperMots(int l, std::vector<std::string>* mots, std::vector<int>* positions) const {
  // Splits at spaces alone, so punctuation stays with its word: "Oui, 2 chats" gives three words
  // at 0, 5 and 7. Deballer relies on this count to know how many timings to read; another
  // splitting rule would misread the timing table. Both outputs are emptied even when l is
  // invalid.
  if (mots) mots->clear();
  if (positions) positions->clear();
  if (!LocutionValide(l)) return 0;
  const std::string& t = m_textesL[size_t(l - 1)];
  int n = 0;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size()) break;
    size_t d = i;
    while (i < t.size() && t[i] != ' ') ++i;
    if (mots) mots->push_back(t.substr(d, i - d));
    if (positions) positions->push_back(int(d));
    ++n;
  }
  return n;
}

// Neighbouring entries of m_premierMot delimit a locution's words. The size test matters when only
// a header was read: the timing flag may be set while the table holds a single 0.
int CourseIndex::GetNbMotsMinutes(int l) const {
  if (!HasMinutage() || !LocutionValide(l) || size_t(l) >= m_premierMot.size()) return 0;
  return m_premierMot[size_t(l)] - m_premierMot[size_t(l - 1)];
}

// w counts from 0, unlike the locution number l.
bool CourseIndex::GetMinutageMot(int l, int w, uint16_t* debut, uint8_t* duree) const {
  if (w < 0 || w >= GetNbMotsMinutes(l)) return false;
  size_t i = size_t(m_premierMot[size_t(l - 1)] + w);
  if (debut) *debut = m_debutMot[i];
  if (duree) *duree = m_dureeMot[i];
  return true;
}

// Scales the start, where 65535 is the full length, to a width: 640 and 32768 give 320. The limit
// of 1024 keeps the product within 32 bits. 0 is returned on failure and also for a word at the
// left edge.
int CourseIndex::GetDebutMot(int largeur, int l, int w) const {
  uint16_t debut;
  if (largeur < 0 || largeur > 1024 || !GetMinutageMot(l, w, &debut, nullptr)) return 0;
  return int(long(largeur) * debut / 65535);
}

// The stored value is in thousandths of the full length and per character, as GetMotAuTemps uses
// it. Width 640 and value 25 give 16, the width of one character and not of the word.
int CourseIndex::GetDureeMot(int largeur, int l, int w) const {
  uint8_t duree;
  if (largeur < 0 || largeur > 1024 || !GetMinutageMot(l, w, nullptr, &duree)) return 0;
  return int(long(largeur) * duree / 1000);
}

// Finds the timed word around a position, then the spoken character in it, and from that the token
// to report. Returns a zero-based index into Tokeniser's list, whereas indexMot counts the words
// of DecouperMots; -1 means nothing was found.
int CourseIndex::GetMotAuTemps(int l, long position, long longueur, std::string* mot, long* debut, long* fin,
                               int* indexMot) const {
  if (!LocutionValide(l) || longueur <= 0) return -1;
  const double T = double(longueur);
  const double p = double(position) / T;
  std::vector<std::string> mots;
  std::vector<int> offsets;
  int n = DecouperMots(l, &mots, &offsets);
  // Words and timings are paired by index, so their numbers must agree; without timings the count
  // is 0 and the search ends here.
  if (n == 0 || GetNbMotsMinutes(l) != n) return -1;

  auto val = [&](int i, uint16_t* s, uint8_t* d) { GetMinutageMot(l, i, s, d); };
  int trouve = -1;
  int caractere = 0;
  double bas = 0, haut = 0;
  for (int i = 0; i < n; ++i) {
    uint16_t s16;
    uint8_t d8;
    val(i, &s16, &d8);
    double c = double(mots[size_t(i)].size());
    double s = s16 / 65535.0;
    // The character length is first cut to whole units of longueur: value 45 with longueur 500
    // gives 22 units, hence 0.044.
    double d = double((long(d8) * longueur) / 1000) / T;
    double e = s + c * d;
    if (i == 0) {
      // Silence before the first word counts as part of it, as silence after the last word does
      // for that one.
      bas = 0;
    } else {
      uint16_t ps;
      uint8_t pd;
      val(i - 1, &ps, &pd);
      double finPrec = ps / 65535.0 + double(mots[size_t(i - 1)].size()) * pd / 1000.0;
      bas = (finPrec + s) / 2;
    }
    if (i == n - 1) {
      haut = 1;
    } else {
      uint16_t ns;
      val(i + 1, &ns, nullptr);
      // The border lies halfway between the end of this word and the start of the next: 0.30 and
      // 0.40 give 0.35.
      haut = (e + ns / 65535.0) / 2;
    }
    if (bas <= p && p <= haut) {
      trouve = i;
      // A word whose length value is 0 has no per-character scale: its first character is taken.
      long ch = d > 0 ? long((p - s) / d) : 0;
      // In the pause around a word, the quotient falls outside it and is brought back to the first
      // or last character. With s 0.40, d 0.02 and p 0.45 the character is 2.
      caractere = int(std::clamp<long>(ch, 0, long(c) - 1));
      break;
    }
  }
  if (trouve < 0) return -1;
  // These three outputs are already written when a word made only of separators leads to -1 below.
  if (debut) *debut = long(bas * T);
  if (fin) *fin = long(haut * T);
  if (indexMot) *indexMot = trouve;

  const std::string& texte = m_textesL[size_t(l - 1)];
  const std::string& motTrouve = mots[size_t(trouve)];
  // A word such as "..." or "25" contains no token to report.
  if (std::all_of(motTrouve.begin(), motTrouve.end(), [](char c) { return EstPonctuation(static_cast<unsigned char>(c)); }))
    return -1;
  std::vector<Jeton> jetons = Tokeniser(texte);
  if (jetons.empty()) return -1;
  size_t parle = size_t(offsets[size_t(trouve)] + caractere);
  size_t offsetMot = size_t(offsets[size_t(trouve)]);
  int compte = 0;
  // Keeps the last token that starts at or before the spoken character.
  for (size_t j = 0; j < jetons.size(); ++j)
    if (jetons[j].debut <= parle) compte = int(j);
  std::string texteMot = jetons[size_t(compte)].texte;
  // On punctuation that opens a word, the token found belongs to an earlier word, so the next
  // token's text is taken. In "Oui (non)" with the position on the bracket, offset 4, "Oui" starts
  // before the word and "non" at 5 is chosen.
  size_t suivant = size_t(compte) + 1;
  if (suivant < jetons.size() && jetons[suivant].debut > parle && jetons[size_t(compte)].debut < offsetMot)
    texteMot = jetons[suivant].texte;
  if (mot) *mot = texteMot;
  return compte;
}
