/*
 * Holds a place in the course as one packed 32-bit word beside a glossary index, a flag and a
 * text, with the setters, tests, storage and diagnostic text for it. The same bits serve different
 * fields depending on the kind in the top three, so a field means something only once the kind is
 * known. SetExercice and SetVideo empty the place first, so column, sentence, word and text must
 * be set after them. Tests such as IsQuestion and IsVideo also require bits foreign to the kind to
 * be zero, and IsValid builds on these tests unless a glossary index is set.
 */
#include "coursedata/context/Contexte.h"

#include <cstdio>

VLS_IMPLEMENT_SERIAL(CContexte, archive::Object, 1)
VLS_IMPLEMENT_SERIAL(CContexteExercice, CContexte, 1)
VLS_IMPLEMENT_SERIAL(CContextePronon, CContexte, 1)
VLS_IMPLEMENT_SERIAL(CContexteSynthese, CContexte, 1)

namespace {
constexpr uint32_t kTitreCourt = 1u << 14;
constexpr uint32_t kTitreLong = 1u << 15;
}  // namespace

// The kind stays 0, so CContexte(5) holds 0x500, a general question; 0 gives the empty place. Only
// six bits are kept, so questions run to 63.
CContexte::CContexte(int question) { SetQuestion(question); }

CContexte::CContexte(Packed p) : m_dwMot(p.word) {}

CContexte& CContexte::operator=(const CContexte& o) {
  m_dwMot = o.m_dwMot;
  m_nIndexGlossaire = o.m_nIndexGlossaire;
  m_bFlag = o.m_bFlag;
  m_strTexte = o.m_strTexte;
  return *this;
}

CContexte* CContexte::Clone() const { return new CContexte(*this); }

// Not virtual: through CContexte references the members added by derived classes are not compared.
bool CContexte::operator==(const CContexte& o) const {
  return m_dwMot == o.m_dwMot && m_nIndexGlossaire == o.m_nIndexGlossaire && m_bFlag == o.m_bFlag &&
         m_strTexte == o.m_strTexte;
}

void CContexte::Vider() {
  m_dwMot = 0;
  m_nIndexGlossaire = -1;
  m_bFlag = false;
  m_strTexte.clear();
}

// Bits 14 and 15 mark titles only under kind 0; under other kinds they belong to an answer,
// locution, paragraph or column. The short title wins if both are set.
int CContexte::GetType() const {
  int k = Kind();
  if (k != 0) return k;
  if (m_dwMot & kTitreCourt) return typeTitreCourt;
  if (m_dwMot & kTitreLong) return typeTitreLong;
  return typeQuestionGenerale;
}

// Title types only add their bit, so the kind must already be 0 for GetType to report them.
// typeQuestionGenerale is 10, which does not fit the three kind bits (it would be cut to 2, a
// question), so it is stored as 0.
void CContexte::SetType(int kind) {
  switch (kind) {
    case typeTitreCourt: m_dwMot |= kTitreCourt; break;
    case typeTitreLong: m_dwMot |= kTitreLong; break;
    case typeQuestionGenerale: SetBits(29, 3, 0); break;
    default: SetBits(29, 3, uint32_t(kind)); break;
  }
}

// SetExercice(10, 3) gives 0xB4060000: kind 5, type 10, number 3.
void CContexte::SetExercice(int type, int number) {
  Vider();
  SetBits(29, 3, typeExercice);
  SetBits(25, 4, uint32_t(type));
  SetBits(17, 8, uint32_t(number));
}

void CContexte::SetColonnePhrase(int column, int sentence) {
  SetBits(14, 3, uint32_t(column));
  SetBits(8, 6, uint32_t(sentence));
}

// Parts exist only in column 2, hence the fixed column. The part shares bits with the sentence, so
// SetColonnePhrase overwrites it.
void CContexte::SetPartie(int part) {
  SetBits(14, 3, 2);
  SetBits(11, 3, uint32_t(part));
}

// Items count from 1 and are stored less one in three bits, so 1 to 8 fit. Call SetPartie first to
// stay in column 2: part 3 and item 4 then read as sentence 3 * 8 + 3 = 27. In column 1 the word
// is reset to 1; in column 2 it is kept.
void CContexte::SetElement(int item) {
  SetBits(8, 3, uint32_t(item - 1));
  if (GetColonne() != 1 && GetColonne() != 2) SetColonne(1);
  if (GetColonne() == 1) SetMot(1);
}

void CContexte::SetVideo(int paragraph) {
  Vider();
  SetBits(29, 3, typeVideo);
  SetBits(14, 8, uint32_t(paragraph));
}

bool CContexte::IsQuestion() const { return Kind() == typeQuestion && GetQuestion() != 0 && Clear(14, 28); }

bool CContexte::IsQuestionGenerale() const {
  return Kind() == 0 && Clear(14, 28) && GetQuestion() != 0 && GetMot() == 0;
}

bool CContexte::IsTitreCourt() const { return Kind() == 0 && (m_dwMot & kTitreCourt); }
bool CContexte::IsTitreLong() const { return Kind() == 0 && (m_dwMot & kTitreLong); }

bool CContexte::IsLocution() const {
  return Kind() == typeLocution && GetQuestion() != 0 && GetLocution() != 0 && Clear(19, 28);
}

bool CContexte::IsMessage() const {
  return Kind() == typeMessage && GetQuestion() != 0 && GetReponseEleve() != 0 && Clear(18, 28);
}

bool CContexte::IsExercicePrononciation() const {
  return Kind() == typeExercice && GetTypeExercice() == 10 && GetNumeroExercice() != 0 &&
         (GetColonne() == 1 || (GetColonne() == 2 && GetPartie() != 0));
}

// Paragraph 0 is accepted, and the word number may be set.
bool CContexte::IsVideo() const { return Kind() == typeVideo && Clear(8, 13) && Clear(22, 28); }

// A glossary index is enough whatever the word holds. Otherwise exactly one test must pass: an
// empty word passes none, and a word with both title bits passes two.
bool CContexte::IsValid() const {
  if (m_nIndexGlossaire >= 0) return true;
  int n = IsQuestionGenerale() + IsExercice() + IsVideo() + IsLocution() + IsQuestion() + IsMessage() +
          IsTitreLong() + IsTitreCourt();
  return n == 1;
}

// The order of the fields is the stored format, so both branches must change together.
void CContexte::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwMot << m_nIndexGlossaire << uint32_t(m_bFlag ? 1 : 0) << m_strTexte;
  } else {
    uint32_t flag;
    ar >> m_dwMot >> m_nIndexGlossaire >> flag >> m_strTexte;
    m_bFlag = flag == 1;  // only 1 counts as set
  }
}

CContexteExercice& CContexteExercice::operator=(const CContexteExercice& o) {
  CContexte::operator=(o);
  m_strTexteExercice = o.m_strTexteExercice;
  return *this;
}

CContexteExercice* CContexteExercice::Clone() const { return new CContexteExercice(*this); }

// Assigning from another CContextePronon also comes through here and resets both integers, whereas
// Clone uses the copy constructor and keeps them.
CContextePronon& CContextePronon::operator=(const CContexte& o) {
  CContexte::operator=(o);
  m_nMode = 1;
  m_nValeur = 0;
  return *this;
}

CContextePronon* CContextePronon::Clone() const { return new CContextePronon(*this); }

// Narrower than the base: a question, title or video is not valid here without a glossary index.
bool CContextePronon::IsValid() const {
  return m_nIndexGlossaire >= 0 || IsLocution() || IsExercicePrononciation();
}

void CContextePronon::Serialize(archive::Archive& ar) {
  CContexte::Serialize(ar);
  if (ar.IsStoring())
    ar << m_nMode << m_nValeur;
  else
    ar >> m_nMode >> m_nValeur;
}

bool CContextePronon::operator==(const CContextePronon& o) const {
  return CContexte::operator==(o) && m_nMode == o.m_nMode && m_nValeur == o.m_nValeur;
}

CContexteSynthese* CContexteSynthese::Clone() const { return new CContexteSynthese(*this); }

namespace {
template <class... A>
std::string Format(const char* fmt, A... a) {
  // Longer results are cut to 255 characters; the callers pass only numbers, so their texts stay
  // well below.
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a...);
  return buf;
}
}  // namespace

// CContexte(5) gives "500: general question", then "Number: 5" on a new line.
std::string DecrireContexte(const CContexte* c) {
  if (!c) return "No context";
  if (c->GetMot32() == 0 && c->GetIndexGlossaire() == -1) return "context nul";
  std::string s = Format("%lX: ", (unsigned long)c->GetMot32());
  if (c->GetIndexGlossaire() != -1) {
    s += Format("Index de mot du glossaire : %d", c->GetIndexGlossaire());
  } else {
    switch (c->GetType()) {
      case CContexte::typeTitreCourt: s += "Short title"; break;
      case CContexte::typeTitreLong: s += "Long title"; break;
      case CContexte::typeQuestionGenerale: s += Format("general question\nNumber: %d", c->GetQuestion()); break;
      case CContexte::typeMessage:
        s += Format("Computer message\nQuestion: %d, StudentAnswer:%d", c->GetQuestion(), c->GetReponseEleve());
        break;
      case CContexte::typeQuestion: s += Format("Question\nNumber: %d", c->GetQuestion()); break;
      case CContexte::typeLocution:
        s += Format("Locution\n Question: %d, Number: %d", c->GetQuestion(), c->GetLocution());
        break;
      case CContexte::typeVideo: s += Format("Video\n Paragraphe: %d", c->GetParagraphe()); break;
      case CContexte::typeExercice:
        s += Format("Exercice %d\nNumber: %d,\nColumn: %d, Sentence: %d", c->GetTypeExercice(),
                    c->GetNumeroExercice(), c->GetColonne(), c->GetPhrase());
        break;
      default: s += "Not supported"; break;
    }
  }
  if (c->GetMot() != 0) s += Format("\nWord: %d", c->GetMot());
  // IsValid is virtual, so the same word can be reported as not valid for a CContextePronon and
  // pass for a plain CContexte.
  if (!c->IsValid()) s += "\nNot Valid";
  return s;
}

// Empty stays empty because a lone backslash would name the root of the current drive. A second
// call changes nothing.
void AjouterBackslash(std::string& text) {
  if (!text.empty() && text.back() != '\\') text += '\\';
}
