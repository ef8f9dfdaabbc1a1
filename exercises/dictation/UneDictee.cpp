/*
 * Turns a PART value into a sound path and a list of accepted texts, then measures typed text
 * against them. Load settles the code page before it adds answers, because trimming and comparing
 * depend on it. Check trims a copy of the typed text as the answers were trimmed, then tries them
 * in turn, strictly or by words. A comparison gives -1 for equal, else a byte position; the word
 * comparison works on lowered copies of the same length, so its positions hold in the text it was
 * given. The index of the closest answer is kept for GetAnswer.
 */
#include "exercises/dictation/UneDictee.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/Latin1.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileException.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "speech/sound/CSound.h"

VLS_IMPLEMENT_SERIAL(CUneDictee, archive::Object, 1)

namespace {

constexpr unsigned kTexteSonManquant = 4718;

// Fixed characters, so the result depends neither on the locale nor on the sign of `char`, as
// isspace would.
bool IsBlanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The parameter is unsigned so that 0xBF and 0xA1, the inverted question and exclamation marks of
// Windows-1252, can match. CR and LF are absent: NormaliseText has already made a blank of each
// inner CR LF.
bool IsSeparateur(unsigned char c) {
  switch (c) {
    case ' ': case '\t': case '\'': case ',': case '-': case '.': case ':': case ';': case '?': case '!':
    case 0xBF: case 0xA1:
      return true;
    default:
      return false;
  }
}

// The end of the character at `i` (two bytes for a double-byte character).
size_t Suivant(const std::string& s, size_t i, unsigned cp) {
  if (!base::IsDoubleByteCodePage(cp)) return i + 1;
  // Moves on by at least one byte whatever NextCharPos answers, so the loops built on this end.
  return std::max(i + 1, base::NextCharPos(cp, s, i));
}

// A separator is always one byte; the trail byte of a double-byte character never is one.
bool SeparateurA(const std::string& s, size_t i, unsigned cp) {
  return Suivant(s, i, cp) == i + 1 && IsSeparateur(static_cast<unsigned char>(s[i]));
}

size_t SkipSeparators(const std::string& s, size_t i, unsigned cp) {
  while (i < s.size() && SeparateurA(s, i, cp)) ++i;
  return i;
}

// The word starting at `i`: its end (the first separator or the end of the text).
size_t NextWord(const std::string& s, size_t i, unsigned cp) {
  while (i < s.size() && !SeparateurA(s, i, cp)) i = std::min(s.size(), Suivant(s, i, cp));
  return i;
}

// Byte for byte: -1 when equal, else the first difference or the shorter length.
int32_t CompareWord(const char* a, size_t na, const char* b, size_t nb) {
  size_t n = std::min(na, nb);
  // "chat" against "chien" gives 2; "chat" against "chats" has no differing byte and gives the
  // shorter length, 4.
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int32_t(i);
  return na == nb ? -1 : int32_t(n);
}

// A function-local static is built at its first use, so a provider can be installed even during
// static initialisation.
CUneDictee::FournisseurCours& Fournisseur() {
  static CUneDictee::FournisseurCours f;
  return f;
}

}  // namespace

// The count returned is what Check adds to turn a position in the trimmed copy back into one in
// the typed text.
int32_t NormaliseText(std::string& texte) {
  size_t debut = 0;
  while (debut < texte.size() && IsBlanc(texte[debut])) ++debut;
  size_t fin = texte.size();
  while (fin > debut && IsBlanc(texte[fin - 1])) --fin;
  texte = texte.substr(debut, fin - debut);
  if (texte.find('\n') != std::string::npos) {
    std::string r;
    r.reserve(texte.size());
    for (size_t i = 0; i < texte.size(); ++i) {
      // Only the pair becomes a blank; a lone CR or LF is copied as it is.
      if (texte[i] == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') {
        r += ' ';
        ++i;
      } else {
        r += texte[i];
      }
    }
    texte.swap(r);
  }
  return int32_t(debut);
}

int32_t CompareStrict(const std::string& reponse, const std::string& tape) {
  return CompareWord(reponse.data(), reponse.size(), tape.data(), tape.size());
}

std::string MinusculesPage(const std::string& texte, unsigned codePage) {
  std::string s = texte;
  if (codePage == 1252) {
    for (char& ch : s) ch = static_cast<char>(MinusculeLatin1(static_cast<unsigned char>(ch)) & 0xFF);
    return s;
  }
  if (base::IsDoubleByteCodePage(codePage)) {
    for (size_t i = 0; i < s.size();) {
      size_t n = Suivant(s, i, codePage);
      // The length test matters: the second byte of a double-byte character may fall in the range
      // A to Z, and changing it would make another character.
      if (n == i + 1 && s[i] >= 'A' && s[i] <= 'Z') s[i] = char(s[i] - 'A' + 'a');
      i = n;
    }
    return s;
  }
  // Other single-byte pages: each byte through Unicode, kept when the small letter has one byte.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  for (char& ch : s) {
    std::u16string u = base::ToUtf16(codePage, std::string(1, ch));
    if (u.size() != 1) continue;
    wint_t bas = utf8 ? towlower_l(wint_t(u[0]), utf8) : wint_t(u[0]);
    if (bas == wint_t(u[0])) continue;
    // A small letter missing from the page comes back as "?" or with another length; the byte then
    // stays as it was, which keeps the length fixed.
    std::string retour = base::FromUtf16(codePage, std::u16string(1, char16_t(bas)));
    if (retour.size() == 1 && retour != "?") ch = retour[0];
  }
  return s;
}

// Both texts are cut into words at the separators; the words are compared in turn. A difference
// inside a word gives the typed word's start plus the index of the difference (plus the shorter
// length when one word begins the other). When one text has words left over: the typed text's end
// when it ran out first, else the start of its first extra word.
int32_t CompareWords(const std::string& reponse, const std::string& tape, unsigned cp) {
  const std::string a = MinusculesPage(reponse, cp);
  const std::string t = MinusculesPage(tape, cp);
  size_t ia = SkipSeparators(a, 0, cp);
  size_t it = SkipSeparators(t, 0, cp);
  while (ia < a.size() && it < t.size()) {
    size_t debutT = it, finT = NextWord(t, it, cp);
    size_t debutA = ia, finA = NextWord(a, ia, cp);
    // Both positions move past the separators before the words are compared, so the loop's test
    // and the tests after it mean "a word is left", and closing punctuation never counts as an
    // extra word.
    it = SkipSeparators(t, finT, cp);
    ia = SkipSeparators(a, finA, cp);
    int32_t r = CompareWord(a.data() + debutA, finA - debutA, t.data() + debutT, finT - debutT);
    // Answer "Le chat dort", typed "le chien dort": the second typed word starts at 3 and differs
    // at its index 2, so the result is 5.
    if (r != -1) return int32_t(debutT) + r;
  }
  if (ia >= a.size() && it >= t.size()) return -1;
  // Typed "le chat" for "Le chat dort" gives 7, its end; typed "le chat dort bien" for the same
  // answer gives 13, the start of "bien".
  if (it >= t.size()) return int32_t(t.size());
  return int32_t(it);
}

void CUneDictee::SetFournisseurCours(FournisseurCours f) { Fournisseur() = std::move(f); }

CUneDictee::CUneDictee() = default;
CUneDictee::~CUneDictee() = default;

bool CUneDictee::IsSonJoue() const { return m_pSon && m_pSon->IsJoue(); }

// The index starts at 0, so the first answer is given before any Check; the range test covers an
// empty list and an index read from an archive.
std::string CUneDictee::GetAnswer() const {
  if (m_nMeilleur < 0 || size_t(m_nMeilleur) >= m_reponses.size()) return {};
  return m_reponses[size_t(m_nMeilleur)];
}

void CUneDictee::AjouterReponse(std::string texte) {
  CompleterFinDBCS(texte, m_nCodePage);
  NormaliseText(texte);
  m_reponses.push_back(std::move(texte));
}

bool CUneDictee::Load(const std::string& partie, const std::string& fichier, const std::string& sousSection,
                      int numero) {
  auto& f = Fournisseur();
  return Load(partie, fichier, sousSection, numero, f ? f() : nullptr);
}

bool CUneDictee::Load(const std::string& partie, const std::string& fichier, const std::string& sousSection,
                      int numero, CourseIndex* cours) {
  // Must come before AjouterReponse, which uses the code page; without a course the current page
  // stays.
  if (cours) m_nCodePage = CodePageDuCharset(uint8_t(cours->GetCharset()));
  const size_t n = partie.size();
  auto minuscule = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  bool wav = n >= 4;
  for (size_t i = 0; wav && i < 4; ++i) wav = minuscule(partie[n - 4 + i]) == ".wav"[i];

  if (wav) {
    std::string dossier = cours ? cours->GetDossierCours() : std::string();
    m_strCheminSon = dossier + "EXERCICE\\WAV\\" + partie;
    if (!FichierExiste(m_strCheminSon)) {
      // The last four characters are known to be the extension, so the .SNF file of the same name
      // is tried next. If that is missing too, the message names the .SNF path and the path is
      // emptied, which makes Play do nothing.
      m_strCheminSon.replace(m_strCheminSon.size() - 4, 4, ".SNF");
      if (!FichierExiste(m_strCheminSon)) {
        MessageInfoComplement(kTexteSonManquant, m_strCheminSon);
        m_strCheminSon.clear();
        return false;
      }
    }
  } else {
    // Course form: three digits of the question, then Q, R and one digit, or L and two digits, as
    // in "012Q", "012R3" or "012L34".
    if (n < 4 || n > 6) return false;
    auto chiffre = [&](size_t i) { return i < n && partie[i] >= '0' && partie[i] <= '9'; };
    if (!chiffre(0) || !chiffre(1) || !chiffre(2)) return false;
    const int q = std::stoi(partie.substr(0, 3));
    const char forme = partie[3];
    int r = 0, k = 0;
    if (forme == 'R') {
      if (n < 5 || !chiffre(4)) return false;
      r = partie[4] - '0';
    } else if (forme == 'L') {
      if (n < 6 || !chiffre(4) || !chiffre(5)) return false;
      r = partie[4] - '0';
      k = partie[5] - '0';
    } else if (forme != 'Q') {
      return false;
    }
    if (!cours) return false;
    std::string texte;
    // The digits decide from here on, not the letter: "012L34" gives q=12, r=3, k=4, while a k of
    // 0 falls back to the reply and an r of 0 to the question.
    if (k != 0) {
      m_strCheminSon = cours->GetFichierLocution(q, r, k);
      texte = cours->GetTexteLocutionReponse(q, r, k);
    } else if (r != 0) {
      m_strCheminSon = cours->GetFichierReponse(q, r);
      texte = cours->GetTexteMessage(q, r);
    } else {
      m_strCheminSon = cours->GetFichierQuestion(q);
      texte = cours->GetTexteQuestion(q);
    }
    AjouterReponse(std::move(texte));
  }

  try {
    CENFReader lecteur(fichier);
    if (lecteur.ChercherSectionNumeroEtSousSection(numero, sousSection, true)) {
      // TEXT1, TEXT2 and so on are read up to the first empty value, so a gap in the numbering
      // ends the list. They follow the course text, which keeps the lower index.
      for (int i = 1;; ++i) {
        std::string v = lecteur.LireValeur("TEXT" + std::to_string(i), true);
        if (v.empty()) break;
        AjouterReponse(std::move(v));
      }
    }
  } catch (const base::FileException&) {
    // An unreadable exercise file leaves the course text as the only answer.
  }
  return true;
}

void CUneDictee::Play() {
  if (!m_pSon) {
    if (m_strCheminSon.empty()) return;
    m_pSon = std::make_unique<CSound>(m_strCheminSon);
  }
  // Set at every play, since the sound object is kept and the preference may have changed in
  // between.
  m_pSon->SetVitesse(ThePreferences().GetVoiceSpeed());
  m_pSon->Jouer(false);
}

int32_t CUneDictee::Check(const std::string& texte, bool strict, bool compter) {
  m_strTape = texte;
  m_nReussi = 0;
  std::string copie = texte;
  const int32_t decalage = NormaliseText(copie);
  int32_t meilleur = -1;
  for (size_t i = 0; i < m_reponses.size(); ++i) {
    int32_t r = strict ? CompareStrict(m_reponses[i], copie) : CompareWords(m_reponses[i], copie, m_nCodePage);
    if (r == -1) {
      m_nMeilleur = int32_t(i);
      m_nReussi = 1;
      return -1;
    }
    // The farthest first error marks the closest answer. Starting from -1 lets the first answer
    // always register, and on a tie the earlier one stays.
    if (r > meilleur) {
      meilleur = r;
      m_nMeilleur = int32_t(i);
    }
  }
  // With no answer to compare, any text passes and no failure is counted.
  if (m_reponses.empty()) {
    m_nReussi = 1;
    return -1;
  }
  if (compter && m_nEchecs < INT32_MAX) ++m_nEchecs;  // a stored count may already be at the top
  // Typed "  le chien" for "Le chat": two blanks removed plus position 5 gives 7.
  return decalage + meilleur;
}

void CUneDictee::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(m_reponses.size());
    for (const auto& r : m_reponses) ar << r;
    ar << m_nMeilleur << m_strTape << m_nEchecs << m_nReussi << m_strCheminSon;
  } else {
    // Fields must be read in the order they were written. They go into locals first, so an
    // exception midway leaves the object as it was.
    uint64_t n = ar.ReadCount(1);
    std::vector<std::string> reponses;
    reponses.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) reponses.push_back(ar.ReadStringData());
    int32_t meilleur = 0, echecs = 0, reussi = 0;
    std::string tape, chemin;
    ar >> meilleur >> tape >> echecs >> reussi >> chemin;
    m_reponses = std::move(reponses);
    m_nMeilleur = meilleur;
    m_strTape = std::move(tape);
    m_nEchecs = echecs;
    m_nReussi = reussi;
    m_strCheminSon = std::move(chemin);
    // The old sound belongs to the former path; the next Play makes one from the path just read.
    m_pSon.reset();
  }
}
