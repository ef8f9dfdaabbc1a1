#pragma once
// Summary records of exercises: what one exercise was about (its texts from the exercise file),
// stored once per exercise in the tracking file so that the file reads without the course. One
// struct per exercise type; a text is in the framework's string form, a list of texts is an int32
// count and the texts, a list of bytes an int32 count and the bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/archive/DateTime.h"

namespace Evt {
class Base;
}

struct SuiviExo {
  virtual ~SuiviExo() = default;
  virtual CArchive& Ecrire(CArchive& ar, int version) const = 0;
  virtual CArchive& Lire(CArchive& ar, int version) = 0;
};

// Records whose one field list serves both directions.
struct SuiviExoChamps : SuiviExo {
  CArchive& Ecrire(CArchive& ar, int version) const override {
    return const_cast<SuiviExoChamps*>(this)->Echanger(ar, version);
  }
  CArchive& Lire(CArchive& ar, int version) override { return Echanger(ar, version); }
  // Writes or reads the fields, as the archive's direction says.
  virtual CArchive& Echanger(CArchive& ar, int version) = 0;
};

struct SuiviExo1 : SuiviExoChamps {
  std::vector<std::string> sources;       // at most 12
  std::vector<std::string> destinations;  // at most 12
  uint8_t oppose = 0;
  CArchive& Echanger(CArchive& ar, int version) override;
};

struct SuiviExo2 : SuiviExoChamps {
  std::vector<std::string> parties;
  std::vector<std::string> partiesReco;
  CArchive& Echanger(CArchive& ar, int version) override;
};

struct SuiviExo3 : SuiviExoChamps {
  std::vector<std::string> textes;
  std::vector<std::string> parties;
  CArchive& Echanger(CArchive& ar, int version) override;
};

struct SuiviExo4 : SuiviExoChamps {
  std::string titre;
  std::string texte;
  CArchive& Echanger(CArchive& ar, int version) override;
};

struct SuiviExo5 : SuiviExoChamps {
  std::vector<std::string> parties;
  CArchive& Echanger(CArchive& ar, int version) override;
};

struct SuiviExo7 : SuiviExoChamps {
  std::string texte;
  std::vector<std::string> parties;
  CArchive& Echanger(CArchive& ar, int version) override;
};

struct SuiviExo9 : SuiviExoChamps {
  std::string source;
  std::vector<std::string> destinations;
  std::vector<std::string> commentaires;
  std::vector<uint8_t> difficultes;
  CArchive& Echanger(CArchive& ar, int version) override;
};

// Types without content of their own: they write and read nothing.
struct SuiviExoVide : SuiviExoChamps {
  CArchive& Echanger(CArchive& ar, int) override { return ar; }
};
struct SuiviExo6 : SuiviExoVide {};
struct SuiviExo8 : SuiviExoVide {};
struct SuiviExo10 : SuiviExoVide {};
struct SuiviExo11 : SuiviExoVide {};

// A new empty record for exercise type 1 to 11; none for any other type.
std::unique_ptr<SuiviExo> CreerSuiviExo(int type);

// A list of texts: int32 count (refused when negative or more than the data can hold), then the
// texts; the list is resized to the count.
void LireListeTextes(CArchive& ar, std::vector<std::string>& liste);
void EcrireListeTextes(CArchive& ar, const std::vector<std::string>& liste);
void LireListeOctets(CArchive& ar, std::vector<uint8_t>& liste);
void EcrireListeOctets(CArchive& ar, const std::vector<uint8_t>& liste);
// One of the above, as the archive's direction says.
void EchangerListe(CArchive& ar, std::vector<std::string>& liste);
void EchangerListe(CArchive& ar, std::vector<uint8_t>& liste);

// The exercise timing the exercise list draws from the start and end events: a start event
// starts it; the first end event after it answers the exercise type and the time spent.
class TempsExercice {
 public:
  struct Duree {
    int type;
    COleDateTimeSpan duree;
  };
  std::optional<Duree> Noter(const Evt::Base& ev);

  bool m_bEnCours = false;
  int64_t m_debut = 0;  // monotonic ms
  uint8_t m_type = 0;
};
