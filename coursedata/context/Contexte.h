#pragma once
// A place in the course: a title, a question, a locution, a computer message, a video paragraph,
// an exercise item or a glossary word, optionally narrowed to one word. Screens hand places to each
// other, text windows key glossary links by the packed word, tracking stores places in its events.
//
// The packed word (bit 0 least significant): 0-7 word number; 8-13 question (exercises: sentence;
// 8-10 item - 1 and 11-13 part for pronunciation exercises); kind 0: bit 14 short title, bit 15 long
// title; kind 1: 14-17 learner's answer; kind 3: 14-18 locution; kind 4: 14-21 paragraph; kind 5:
// 14-16 column, 17-24 exercise number, 25-28 exercise type; 29-31 kind.
#include <cstdint>
#include <string>

#include "platform/archive/Archive.h"

class CContexte : public archive::Object {
  VLS_DECLARE_SERIAL(CContexte)
 public:
  // Kinds of the packed word, and the three that GetType reports for kind 0.
  enum Type {
    typeQuestionGenerale0 = 0,
    typeMessage = 1,
    typeQuestion = 2,
    typeLocution = 3,
    typeVideo = 4,
    typeExercice = 5,
    typeTitreCourt = 8,
    typeTitreLong = 9,
    typeQuestionGenerale = 10,
  };
  // The packed word as it is, for places rebuilt from a stored key.
  struct Packed {
    uint32_t word;
  };

  explicit CContexte(int question = 0);
  explicit CContexte(Packed p);
  CContexte(const CContexte&) = default;
  CContexte& operator=(const CContexte& o);
  ~CContexte() override = default;

  virtual CContexte* Clone() const;
  virtual bool IsValid() const;
  void Serialize(archive::Archive& ar) override;

  bool operator==(const CContexte& o) const;
  bool operator!=(const CContexte& o) const { return !(*this == o); }

  void Vider();

  uint32_t GetMot32() const { return m_dwMot; }  // the packed word
  void SetMot32(uint32_t w) { m_dwMot = w; }

  int GetMot() const { return Bits(0, 8); }
  void SetMot(int word) { SetBits(0, 8, uint32_t(word)); }
  int GetQuestion() const { return Bits(8, 6); }
  void SetQuestion(int q) { SetBits(8, 6, uint32_t(q)); }
  int GetType() const;
  void SetType(int kind);
  int GetLocution() const { return Bits(14, 5); }
  void SetLocution(int n) { SetBits(14, 5, uint32_t(n)); }
  int GetReponseEleve() const { return Bits(14, 4); }
  void SetReponseEleve(int n) { SetBits(14, 4, uint32_t(n)); }
  void SetExercice(int type, int number);
  int GetTypeExercice() const { return Bits(25, 4); }
  int GetNumeroExercice() const { return Bits(17, 8); }
  void SetColonnePhrase(int column, int sentence);
  int GetColonne() const { return Bits(14, 3); }
  void SetColonne(int column) { SetBits(14, 3, uint32_t(column)); }
  int GetPhrase() const { return Bits(8, 6); }
  void SetPartie(int part);
  int GetPartie() const { return Bits(11, 3); }
  void SetElement(int item);
  int GetElement() const { return Bits(8, 3) + 1; }
  void SetVideo(int paragraph);
  int GetParagraphe() const { return Bits(14, 8); }

  int GetIndexGlossaire() const { return m_nIndexGlossaire; }
  void SetIndexGlossaire(int index) { m_nIndexGlossaire = index; }
  bool GetFlag() const { return m_bFlag; }
  void SetFlag(bool f) { m_bFlag = f; }
  std::string GetTexte() const { return m_strTexte; }
  void SetTexte(std::string t) { m_strTexte = std::move(t); }

  bool IsQuestion() const;
  bool IsQuestionGenerale() const;
  bool IsTitreCourt() const;
  bool IsTitreLong() const;
  bool IsLocution() const;
  bool IsMessage() const;
  bool IsExercice() const { return Kind() == typeExercice; }
  bool IsExercicePrononciation() const;
  bool IsVideo() const;

 protected:
  int Kind() const { return Bits(29, 3); }
  int Bits(int first, int count) const { return int((m_dwMot >> first) & ((1u << count) - 1)); }
  void SetBits(int first, int count, uint32_t v) {
    uint32_t mask = ((1u << count) - 1) << first;
    m_dwMot = (m_dwMot & ~mask) | ((v << first) & mask);
  }
  bool Clear(int first, int last) const { return (m_dwMot & (((2u << (last - first)) - 1) << first)) == 0; }

  uint32_t m_dwMot = 0;
  int32_t m_nIndexGlossaire = -1;
  bool m_bFlag = false;
  std::string m_strTexte;
};

// A place with a second text: the exercise file (or item name).
class CContexteExercice : public CContexte {
  VLS_DECLARE_SERIAL(CContexteExercice)
 public:
  explicit CContexteExercice(int question = 0) : CContexte(question) {}
  explicit CContexteExercice(std::string texteExercice) : m_strTexteExercice(std::move(texteExercice)) {}
  CContexteExercice(const CContexteExercice&) = default;
  CContexteExercice& operator=(const CContexteExercice& o);
  CContexteExercice* Clone() const override;

  const std::string& GetTexteExercice() const { return m_strTexteExercice; }
  void SetTexteExercice(std::string t) { m_strTexteExercice = std::move(t); }

 private:
  std::string m_strTexteExercice;
};

// A place for the pronunciation trainer, with its mode (1 by default; 0 selects the second
// sentence mode) and a second value.
class CContextePronon : public CContexte {
  VLS_DECLARE_SERIAL(CContextePronon)
 public:
  CContextePronon() = default;
  explicit CContextePronon(Packed p) : CContexte(p) {}
  explicit CContextePronon(int question) : CContexte(question) {}
  CContextePronon(const CContextePronon&) = default;
  // Takes the place part of any context; the two integers go back to 1 and 0.
  CContextePronon& operator=(const CContexte& o);
  CContextePronon& operator=(const CContextePronon& o) { return *this = static_cast<const CContexte&>(o); }
  CContextePronon* Clone() const override;
  bool IsValid() const override;
  void Serialize(archive::Archive& ar) override;
  bool operator==(const CContextePronon& o) const;

  int GetMode() const { return m_nMode; }
  void SetMode(int m) { m_nMode = m; }
  int GetValeur() const { return m_nValeur; }
  void SetValeur(int v) { m_nValeur = v; }

 private:
  int32_t m_nMode = 1;
  int32_t m_nValeur = 0;
};

// A place with a flag word; the statistics screen hands one with its flag set to the dialogue
// screen to ask for the replay of the saved session.
class CContexteSynthese : public CContexte {
  VLS_DECLARE_SERIAL(CContexteSynthese)
 public:
  CContexteSynthese() = default;
  explicit CContexteSynthese(uint32_t flags) : m_dwFlags(flags) {}
  CContexteSynthese* Clone() const override;
  uint32_t GetFlags() const { return m_dwFlags; }
  void SetFlags(uint32_t f) { m_dwFlags = f; }

 private:
  uint32_t m_dwFlags = 0;
};

// A diagnostic description of a place (none gives "No context").
std::string DecrireContexte(const CContexte* c);
// Appends a backslash to a non-empty text that does not end with one.
void AjouterBackslash(std::string& text);
