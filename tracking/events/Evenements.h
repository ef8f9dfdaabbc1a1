#pragma once
// Tracking events: one class per learner action that the tracking keeps, each with a one-byte type
// code, its creation time and a fixed list of typed members (Variables.h).
//
// A screen builds an event on its stack, sets the members, hands it to the recorder and destroys
// it. The record of one event is: the code byte, from version 1 an int32 size (the bytes of the
// two following fields), the creation time (12 bytes), then each member in member order. Records
// follow each other with nothing between. The classes are declared from one table, the catalogue
// below; the registry of factories is built from the same table.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/archive/DateTime.h"
#include "tracking/events/Variables.h"

class CTypeBase;    // the exercise page that starts (exercises)
class CVueVideoEx;  // the video-exercise screen (exercises)

namespace Evt {

class Base {
 public:
  // The creation time is the current local time, to the second.
  Base();
  virtual ~Base() = default;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  // 12 plus the size of every member.
  virtual int32_t Size() const;
  virtual CArchive& Store(CArchive& ar, int version) const;
  // Reads a record whose code byte has been read already.
  virtual CArchive& Load(CArchive& ar, int version);
  virtual uint8_t TypeCode() const = 0;
  // The class name without its namespace, for dumps.
  virtual const char* NomClasse() const = 0;

  const COleDateTime& GetTemps() const { return m_temps; }
  void SetTemps(const COleDateTime& t) { m_temps = t; }
  const std::vector<VarBase*>& Membres() const { return m_membres; }

 private:
  friend class VarBase;
  COleDateTime m_temps;
  std::vector<VarBase*> m_membres;
};

// The grouping bases the recorder dispatches on.
class BaseDialogue : public Base {};
class BasePrononc : public Base {};
class BaseParams : public Base {};
class BaseCours : public Base {};
class BaseExo : public Base {};
class BaseVideo : public Base {};

// A member of the event class being declared, in stored order: kind, name, default.
#define VLS_EVT_M(kind, name, ...) kind name = kind(this, #name __VA_OPT__(, ) __VA_ARGS__);

// Start of an exercise (code 0, not registered). The page lives in memory only.
class DebutExo : public BaseExo {
 public:
  uint8_t TypeCode() const override { return 0; }
  const char* NomClasse() const override { return "DebutExo"; }
  virtual uint8_t ExerciseType() const { return 0; }

  CTypeBase* m_pPage = nullptr;
  VLS_EVT_M(U8, numero)
  VLS_EVT_M(U8, type)
};

// End of an exercise (code 0, not registered).
class FinExo : public BaseExo {
 public:
  uint8_t TypeCode() const override { return 0; }
  const char* NomClasse() const override { return "FinExo"; }

  VLS_EVT_M(U8, essais)
  VLS_EVT_M(U8, pourcent)
  VLS_EVT_M(U8, etat, 1)
};

template <uint8_t N>
class DebutExoType : public DebutExo {
 public:
  DebutExoType() { type.Set(N); }
  uint8_t ExerciseType() const override { return N; }
};

// One exercise family: for the k-th exercise type N (N = 1, 2, 3, 4, 5, 7, 9, 11 for k = 0..7)
// DebutExoN is 50 + 3k, FinExoN 51 + 3k and ExoN 52 + 3k; the start and answer members follow.
#define VLS_EVT_FAMILLE(X, k, N, debut, exo)        \
  X(50 + 3 * k, DebutExo##N, DebutExoType<N>, debut) \
  X(51 + 3 * k, FinExo##N, FinExo)                   \
  X(52 + 3 * k, Exo##N, BaseExo, exo)

// The catalogue: code, class, grouping base, then the class's own members in stored order.
#define VLS_EVT_CATALOGUE(X)                                                                          \
  X(1, DebutDialogue, BaseDialogue)                                                                   \
  X(2, FinDialogue, BaseDialogue)                                                                     \
  X(3, DebutDialogueComprehension, BaseDialogue)                                                      \
  X(4, FinDialogueComprehension, BaseDialogue)                                                        \
  X(5, QuestionDialogue, BaseDialogue, VLS_EVT_M(U8, position) VLS_EVT_M(U16, question)               \
    VLS_EVT_M(VVU16, locutions))                                                                      \
  X(6, ReponseDialogue, BaseDialogue, VLS_EVT_M(U16, reponse) VLS_EVT_M(U16, etape)                   \
    VLS_EVT_M(U8, pourcent))                                                                          \
  X(10, DebutPrononcMots, BasePrononc)                                                                \
  X(11, FinPrononcMots, BasePrononc)                                                                  \
  X(12, DebutPrononcPhrases, BasePrononc)                                                             \
  X(13, FinPrononcPhrases, BasePrononc)                                                               \
  X(14, Prononc, BasePrononc, VLS_EVT_M(U16, element) VLS_EVT_M(U8, score))                           \
  X(20, Seuil, BaseParams, VLS_EVT_M(U8, niveau))                                                     \
  X(21, ActivationReco, BaseParams, VLS_EVT_M(U8, actif, 1))                                          \
  X(22, ActivationRecoExo, BaseParams, VLS_EVT_M(U8, actif, 1))                                       \
  X(30, DebutCours, BaseCours)                                                                        \
  X(31, FinCours, BaseCours)                                                                          \
  X(40, RecoErreur, Base, VLS_EVT_M(I32, erreur))                                                     \
  VLS_EVT_FAMILLE(X, 0, 1, VLS_EVT_M(VI8, vide) VLS_EVT_M(VI8, partenaires), VLS_EVT_M(VI8, liens))       \
  VLS_EVT_FAMILLE(X, 1, 2, VLS_EVT_M(U8, reco) VLS_EVT_M(VU8, ordre), VLS_EVT_M(VU8, reponse))              \
  VLS_EVT_FAMILLE(X, 2, 3, VLS_EVT_M(VU8, positions), VLS_EVT_M(VU8, trous))                                \
  VLS_EVT_FAMILLE(X, 3, 4, , VLS_EVT_M(U8, lettre))                                                         \
  VLS_EVT_FAMILLE(X, 4, 5, ,                                                                                \
                  VLS_EVT_M(Texte, texte) VLS_EVT_M(U8, reussi, 1) VLS_EVT_M(U8, erreurs))                  \
  VLS_EVT_FAMILLE(X, 5, 7, VLS_EVT_M(U8, reco) VLS_EVT_M(VU8, candidats), VLS_EVT_M(I8, choix))             \
  VLS_EVT_FAMILLE(X, 6, 9, VLS_EVT_M(U8, mode) VLS_EVT_M(VU8, mots), VLS_EVT_M(I8, choix))                  \
  VLS_EVT_FAMILLE(X, 7, 11, VLS_EVT_M(U8, modeSon) VLS_EVT_M(Grille, solution), VLS_EVT_M(Grille, grille))  \
  X(80, DebutVideo, BaseVideo)                                                                        \
  X(81, FinVideo, BaseVideo)                                                                          \
  X(82, DebutVideoEx, BaseVideo, VLS_EVT_M(U8, nbQuestions))                                          \
  X(83, FinVideoEx, BaseVideo, VLS_EVT_M(U8, justes) VLS_EVT_M(U8, repondues) VLS_EVT_M(U8, echecs)   \
    VLS_EVT_M(U8, bonus))                                                                             \
  X(84, QuestionVideo, BaseVideo, VLS_EVT_M(U8, question) CVueVideoEx* m_pEcran = nullptr;            \
    VLS_EVT_M(VU8, etats))                                                                            \
  X(85, FinQuestionVideo, BaseVideo, VLS_EVT_M(U8, repondue, 1) VLS_EVT_M(U8, echecs)                 \
    VLS_EVT_M(VU8, coches))

#define VLS_EVT_DECLARE(code, cls, base, ...)                           \
  class cls : public base {                                             \
   public:                                                              \
    static constexpr uint8_t kCode = code;                              \
    uint8_t TypeCode() const override { return code; }                  \
    const char* NomClasse() const override { return #cls; }             \
    __VA_ARGS__                                                         \
  };
VLS_EVT_CATALOGUE(VLS_EVT_DECLARE)
#undef VLS_EVT_DECLARE

using Fabrique = std::unique_ptr<Base> (*)();

// Type code to factory, for every class of the catalogue; made on first use, then only read.
const std::map<uint8_t, Fabrique>& Registre();

// A new event of the code's class with its default members, or none for a code without class.
std::unique_ptr<Base> CreerEvenement(uint8_t code);

// Reads the next record. None for a code without class: from version 1 its record is skipped
// (its size checked against what is left), at version 0 the archive stands after the code byte.
// `code` receives the code byte when given.
std::unique_ptr<Base> LireEvenement(CArchive& ar, int version, uint8_t* code = nullptr);

}  // namespace Evt
