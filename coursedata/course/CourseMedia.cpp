// Media file names of a course and the lazy scan of its folder.
#include <cstdarg>
#include <cstdio>

#include "coursedata/course/CourseFormat.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/base/Path.h"

using namespace coursefmt;

namespace {

// Keeps the scan from starting again from inside the name builders that it calls. Per thread, so
// that a course scanned on one thread never makes another thread's course skip its scan.
thread_local bool t_scanEnCours = false;

struct ScanEnCours {
  ScanEnCours() { t_scanEnCours = true; }
  ~ScanEnCours() { t_scanEnCours = false; }
};

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The first vsnprintf uses up ap while it measures the text, so the second one needs its own
  // copy taken beforehand.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
  va_end(ap2);
  return s;
}

const char* const kSuffixes[3] = {"_320", "", "_512"};
// Picture sizes in order of preference, per screen class 1, 2, 3.
const int kOrdreImages[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}};

}  // namespace

int CourseIndex::GetStyle() const { return int((GetMediasA() >> kShiftStyle) & kMaskStyle); }
int CourseIndex::GetExtension() const { return int((GetMediasA() >> kShiftExtension) & kMaskExtension); }
int CourseIndex::GetTypeReco() const { return int((GetMediasB() >> kShiftReco) & kMaskReco); }

// Clears the field before writing the masked value, so the other bits of the word at header offset
// 60, which also holds the extension and the verified flag, stay as they are.
void CourseIndex::SetStyle(int style) {
  SetMediasA((GetMediasA() & ~(kMaskStyle << kShiftStyle)) | (uint32_t(style) & kMaskStyle) << kShiftStyle);
}
void CourseIndex::SetExtension(int ext) {
  SetMediasA((GetMediasA() & ~(kMaskExtension << kShiftExtension)) | (uint32_t(ext) & kMaskExtension) << kShiftExtension);
}
void CourseIndex::SetTypeReco(int type) {
  SetMediasB((GetMediasB() & ~(kMaskReco << kShiftReco)) | (uint32_t(type) & kMaskReco) << kShiftReco);
}

std::string CourseIndex::GetNomExtension(int index) {
  static const char* const kNoms[4] = {"???", "AUD", "WAV", "BM1"};
  return index >= 0 && index <= 3 ? kNoms[index] : "???";
}

bool CourseIndex::HasVideo(int q) const { return QuestionValide(q) && m_medias[kMediaVideo][size_t(q - 1)] != 0; }

bool CourseIndex::HasImage(int q, int taille) const {
  if (!QuestionValide(q) || taille < 0 || taille > 2) return false;
  static const int kTables[3] = {kMediaImage320, kMediaImage, kMediaImage512};
  return m_medias[kTables[taille]][size_t(q - 1)] != 0;
}

// The course folder followed by a name written with '\'; the real file when it exists.
std::string CourseIndex::Chemin(const std::string& relatif) const { return base::ResolvePath(m_dossier + relatif); }

bool CourseIndex::Existe(const std::string& relatif) const { return base::PathExists(m_dossier + relatif); }

std::string CourseIndex::SiExiste(const std::string& relatif) const { return Existe(relatif) ? Chemin(relatif) : ""; }

// Style 1 leaves k out, so all locutions of an answer share one file; style 2 gives each its own.
// With question 12, answer 2, locution 3 and WAV, style 1 gives LOCU\0122.WAV and style 2 gives
// LOCU\01223.WAV.
std::string CourseIndex::NomLocution(int q, int n, int k, int style, int ext) const {
  if (style == 1) return Format("LOCU\\%03d%1d.", q, n) + GetNomExtension(ext);
  return Format("LOCU\\%03d%1d%1d.", q, n, k) + GetNomExtension(ext);
}

std::string CourseIndex::NomImage(int q, int taille) const {
  return Format("IMAGE\\%03d%s.PCX", q, kSuffixes[taille]);
}

// Settles the style and extension first, since the vocabulary probe further down uses the style.
// Results go into the header words and m_medias, where the Get and Has methods read them without
// touching the disk.
bool CourseIndex::VerifierMedias(bool forcer) {
  bool fait = GetMediasA() & kAVerifie;
  // GetFichierReconnaissance, used below as a probe, calls back here; without the flag test a
  // course not yet verified would recurse without end.
  if (t_scanEnCours || (fait && !forcer)) return fait;
  const int Q = GetNbQuestionsEntete();
  // A course without questions, or with a header but no tables, stops here, since the last loop
  // writes m_medias at indexes up to Q - 1.
  if (Q == 0 || size_t(Q) > m_nbLocQ.size()) return false;
  ScanEnCours busy;
  bool trouve = false;

  // Values already in the header are tried first; from scratch the search begins with style 1 and
  // WAV. The order is then LOCU\0011 with WAV, AUD, BM1, and after those the style 2 name
  // LOCU\00111 with AUD, WAV, BM1.
  if (GetStyle() == 0) SetStyle(1);
  if (GetExtension() == 0) SetExtension(2);
  // The first locution sound tells the naming style and the extension.
  if (Existe(NomLocution(1, 1, 1, GetStyle(), GetExtension()))) trouve = true;
  for (int e = 1; e <= 3 && !trouve; ++e) {
    if (e == GetExtension()) continue;
    if (Existe(NomLocution(1, 1, 1, GetStyle(), e))) {
      SetExtension(e);
      trouve = true;
    }
  }
  if (!trouve) {
    int autre = GetStyle() == 1 ? 2 : 1;
    for (int e = 1; e <= 3 && !trouve; ++e) {
      if (Existe(NomLocution(1, 1, 1, autre, e))) {
        SetStyle(autre);
        SetExtension(e);
        trouve = true;
        uint32_t a = GetMediasA() | kABit19 | kABit20;
        SetMediasA(autre == 1 ? (a | kABit18) : (a & ~kABit18));
      }
    }
    if (!trouve) {
      // Zero undoes the starting guesses above; GetFichierLocution then returns an empty name
      // instead of one built on a guess.
      SetStyle(0);
      SetExtension(0);
      SetMediasA(GetMediasA() | kABit18 | kABit19 | kABit20);
    }
  }

  bool exercices = Existe("EXERCICE\\EXERCICE.INI");
  SetMediasA(exercices ? (GetMediasA() | kAExercices) : (GetMediasA() & ~kAExercices));
  trouve |= exercices;
  bool aide = Existe("COURS.HLP");
  SetMediasB(aide ? (GetMediasB() | kBAide) : (GetMediasB() & ~kBAide));
  trouve |= aide;

  SetTypeReco(0);
  // Goes from the highest type down so that ASR32.RES wins over ASR.RES, and that over vocabulary
  // files. Type 4 yields an empty name and is passed over; when no candidate exists the type stays
  // 0.
  for (int type = 4; type >= 1; --type) {
    std::string nom = GetFichierReconnaissance(type);
    if (!nom.empty() && base::PathExists(nom)) {
      SetTypeReco(type);
      break;
    }
  }

  for (int q = 1; q <= Q; ++q) {
    size_t i = size_t(q - 1);
    m_medias[kMediaVideo][i] = Existe(Format("VIDEO\\%03d.AVI", q));
    m_medias[kMediaImage320][i] = Existe(NomImage(q, 0));
    m_medias[kMediaImage][i] = Existe(NomImage(q, 1));
    m_medias[kMediaImage512][i] = Existe(NomImage(q, 2));
    for (int t : {kMediaVideo, kMediaImage320, kMediaImage, kMediaImage512}) trouve |= m_medias[t][i] != 0;
  }

  SetMediasB(trouve ? (GetMediasB() | kBTrouve) : (GetMediasB() & ~kBTrouve));
  // The mark is set only after a find, so a course not yet verified whose folder is empty or out
  // of reach is scanned again at the next request.
  if (trouve) SetMediasA(GetMediasA() | kAVerifie);
  return GetMediasA() & kAVerifie;
}

std::string CourseIndex::GetFichierQuestion(int q) {
  VerifierMedias(false);
  return Chemin(Format("QUESTION\\%03d.", q) + GetNomExtension(GetExtension()));
}

std::string CourseIndex::GetFichierReponse(int q, int n) {
  VerifierMedias(false);
  return Chemin(Format("REPONSE\\%03d%d.", q, n) + GetNomExtension(GetExtension()));
}

std::string CourseIndex::GetFichierLocution(int q, int n, int k) {
  VerifierMedias(false);
  int style = GetStyle();
  int ext = GetExtension();
  if (style == 0 || ext == 0) return "";
  return Chemin(NomLocution(q, n, k, style, ext));
}

std::string CourseIndex::GetFichierLocutionIndex(int l) {
  int q = 0, n = 0, k = 0;
  if (!GetPositionLocution(l, &q, &n, &k)) return "";
  return GetFichierLocution(q, n, k);
}

std::string CourseIndex::GetFichierVideo(int q) {
  VerifierMedias(false);
  if (!HasVideo(q)) return "";
  return Chemin(Format("VIDEO\\%03d.AVI", q));
}

// Falls back to another question when q has no picture: first back towards question 1, then
// forward from q + 1. With pictures at 3 and 6 only, questions 5 and 2 both get that of 3. q may
// be 0, which gives the first picture of the course.
std::string CourseIndex::GetFichierImage(int q, int classe) {
  VerifierMedias(false);
  const int Q = GetNbQuestionsEntete();
  if (q < 0 || q > Q) return "";
  if (classe == 0) classe = m_classeEcran;
  if (classe <= 0 || classe > 3) classe = 3;
  const int* ordre = kOrdreImages[classe - 1];
  auto essayer = [&](int question, std::string* nom) {
    // Nearness of question goes before size: any size of this question wins over the preferred
    // size of another. Class 2 tries plain, then _512, then _320.
    for (int i = 0; i < 3; ++i) {
      if (HasImage(question, ordre[i])) {
        *nom = Chemin(NomImage(question, ordre[i]));
        return true;
      }
    }
    return false;
  };
  std::string nom;
  for (int j = q; j >= 1; --j)
    if (essayer(j, &nom)) return nom;
  for (int j = q + 1; j <= Q; ++j)
    if (essayer(j, &nom)) return nom;
  return "";
}

bool CourseIndex::ExisteImage(int q) {
  VerifierMedias(false);
  return HasImage(q, 0) || HasImage(q, 1) || HasImage(q, 2);
}

std::string CourseIndex::GetFichierExercices() {
  VerifierMedias(false);
  return (GetMediasA() & kAExercices) ? Chemin("EXERCICE\\EXERCICE.INI") : "";
}

std::string CourseIndex::GetFichierAide() {
  VerifierMedias(false);
  return (GetMediasB() & kBAide) ? Chemin("COURS.HLP") : "";
}

// An explicit type gives the name without testing that it exists, and VerifierMedias relies on
// this to probe each candidate; type 0 stands for the type the scan recorded.
std::string CourseIndex::GetFichierReconnaissance(int type) {
  VerifierMedias(false);
  if (type == 0) type = GetTypeReco();
  switch (type) {
    case 3:
      return Chemin("ASR32.RES");
    case 2:
      return Chemin("ASR.RES");
    case 1:
      return GetFichierVocabulaire(1, 1, 1, 1);
    default:
      return "";
  }
}

std::string CourseIndex::GetFichierVocabulaire(int q, int n, int k, int type) {
  if (type == 0) {
    type = GetTypeReco();
    // Type 3 keys do not depend on the style, so a header that already says 3 needs no scan here;
    // otherwise the type is read again because the scan may have changed it.
    if (type != 3) {
      VerifierMedias(false);
      type = GetTypeReco();
    }
  }
  if (!QuestionValide(q) || n == 0 || k == 0) return "";
  int style = GetStyle();
  switch (type) {
    case 1:
      return style == 2 ? Chemin(Format("VOCABS\\%03d%d.VOC", q, k)) : Chemin(Format("VOCABS\\%03d.VOC", q));
    // For question 12, answer 2, locution 3 the key is 01223 with type 3 or style 2, and 0122 with
    // type 2 and any other style.
    case 2:
    case 3:
      // Not a file: the locution's key inside the resource file.
      return (style == 2 || type == 3) ? Format("%03d%d%d", q, n, k) : Format("%03d%d", q, n);
    default:
      return "";
  }
}

std::string CourseIndex::GetFichierVocabulaireIndex(int l, int type) {
  int q = 0, n = 0, k = 0;
  if (!GetPositionLocution(l, &q, &n, &k)) return "";
  return GetFichierVocabulaire(q, n, k, type);
}
