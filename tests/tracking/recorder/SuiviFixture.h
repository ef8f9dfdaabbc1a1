#pragma once
// What the recorder tests share: an exercise list that records what it is asked, message boxes
// answered and noted, settings in a temporary registry, and a reader of the tracking file as it
// stands on disk (opened apart from the program's open storages, so it sees only what was
// committed).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "platform/cfb/Storage.h"
#include "screens/msgbox/Information.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tracking/events/Evenements.h"
#include "tracking/recorder/SuiviEleve.h"

namespace suivitest {

// The exercise list stand-in: results streams hold one int32 per set, the marks below.
struct ListeFactice : IListeExercicesSuivi {
  int32_t marque[2] = {0, 0};
  int32_t lu[2] = {-1, -1};
  int temps = 0, reinitialisations = 0, score = 0;
  std::vector<double> tempsVideo;
  void EcrireResultats(archive::Stream& f, int set) override {
    CArchive ar(f, CArchive::store);
    ar << marque[set & 1];
    ar.Close();
  }
  bool LireResultats(archive::Stream& f, int set) override {
    CArchive ar(f, CArchive::load);
    ar >> lu[set & 1];
    ar.Close();
    return true;
  }
  void NoterTempsExercice(const Evt::Base&) override { ++temps; }
  void AjouterTempsVideo(const COleDateTimeSpan& d) override { tempsVideo.push_back(d.TotalSeconds()); }
  int CalculerScore() override { return score; }
  void Reinitialiser() override { ++reinitialisations; }
  std::map<std::pair<int, int>, int> comptes;  // (state, type): parts
  int CompterResultats(int etat, int type) override {
    auto it = comptes.find({etat, type});
    return it == comptes.end() ? 0 : it->second;
  }
  // A summary whose writing fails, as on a full disk.
  struct ResumeQuiEchoue : SuiviExo4 {
    CArchive& Ecrire(CArchive&, int) const override { throw base::FileException(base::FileException::diskFull); }
  };
  bool echecResume = false;
  std::unique_ptr<SuiviExo> MakeSuiviExo(CTypeBase*) override {
    auto r = echecResume ? std::make_unique<ResumeQuiEchoue>() : std::make_unique<SuiviExo4>();
    r->titre = "Title";
    r->texte = "Some text";
    return r;
  }
  bool GetQuestionVideo(CVueVideoEx*, int question, Suivi::QuestionVideo& q) override {
    q.question = "Question " + std::to_string(question);
    q.justes = 1;
    q.reponses = {"Yes", "No"};
    return true;
  }
};

// Message boxes: every one noted (text number), answered OK.
struct Boites {
  std::vector<unsigned> vus;
  Boites() {
    SetRepondeurMessages([this](const MessageMontre& m) {
      vus.push_back(m.numero);
      return msgbox::IDOK;
    });
  }
  ~Boites() { SetRepondeurMessages(nullptr); }
  size_t Compter(unsigned n) const { return size_t(std::count(vus.begin(), vus.end(), n)); }
};

// The tracking file on disk, read afresh.
class Disque {
 public:
  explicit Disque(const std::string& chemin) {
    cfb::Ref<cfb::Storage> r;
    if (cfb::Succeeded(cfb::OpenFile(base::ResolvePath(chemin), cfb::read, r))) racine_ = r;
  }
  bool Ouvert() const { return bool(racine_); }
  // The bytes of the stream at `chemin` ("ANG10001/Suivi/Locutions"); none when absent.
  std::optional<std::string> Flux(const std::string& chemin) const {
    if (!racine_) return std::nullopt;
    cfb::Ref<cfb::Storage> s = racine_;
    size_t debut = 0;
    for (;;) {
      const size_t barre = chemin.find('/', debut);
      const std::string nom = chemin.substr(debut, barre == std::string::npos ? std::string::npos : barre - debut);
      if (barre == std::string::npos) {
        cfb::Ref<cfb::Stream> f;
        if (!cfb::Succeeded(s->OpenStream(cfb::NameFromAnsi(nom), cfb::read | cfb::shareExclusive, f)))
          return std::nullopt;
        std::string octets(size_t(f->Size()), '\0');
        size_t lu = 0;
        f->Read(octets.data(), octets.size(), &lu);
        octets.resize(lu);
        return octets;
      }
      cfb::Ref<cfb::Storage> sous;
      if (!cfb::Succeeded(s->OpenStorage(cfb::NameFromAnsi(nom), cfb::read | cfb::shareExclusive, sous)))
        return std::nullopt;
      s = sous;
      debut = barre + 1;
    }
  }
  // The names of the sub-storages of a storage ("ANG10001/Suivi").
  std::vector<std::string> Stockages(const std::string& chemin) const {
    std::vector<std::string> noms;
    if (!racine_) return noms;
    cfb::Ref<cfb::Storage> s = racine_;
    size_t debut = 0;
    while (debut < chemin.size()) {
      const size_t barre = chemin.find('/', debut);
      const std::string nom = chemin.substr(debut, barre == std::string::npos ? std::string::npos : barre - debut);
      cfb::Ref<cfb::Storage> sous;
      if (!cfb::Succeeded(s->OpenStorage(cfb::NameFromAnsi(nom), cfb::read | cfb::shareExclusive, sous))) return {};
      s = sous;
      if (barre == std::string::npos) break;
      debut = barre + 1;
    }
    std::vector<cfb::ElementInfo> infos;
    s->EnumElements(infos);
    for (auto& i : infos)
      if (i.type == cfb::storageElement) noms.push_back(cfb::NameToAnsi(i.name));
    std::sort(noms.begin(), noms.end());
    return noms;
  }

  // Every stream of the file by its path ("ANG10001/Suivi/Locutions"), with its bytes.
  std::map<std::string, std::string> TousLesFlux() const {
    std::map<std::string, std::string> tous;
    if (racine_) Parcourir(racine_, "", tous);
    return tous;
  }

 private:
  static void Parcourir(const cfb::Ref<cfb::Storage>& s, const std::string& prefixe,
                        std::map<std::string, std::string>& tous) {
    std::vector<cfb::ElementInfo> infos;
    s->EnumElements(infos);
    for (auto& i : infos) {
      const std::string nom = prefixe + cfb::NameToAnsi(i.name);
      if (i.type == cfb::storageElement) {
        cfb::Ref<cfb::Storage> sous;
        if (cfb::Succeeded(s->OpenStorage(i.name, cfb::read | cfb::shareExclusive, sous))) Parcourir(sous, nom + "/", tous);
        continue;
      }
      cfb::Ref<cfb::Stream> f;
      if (!cfb::Succeeded(s->OpenStream(i.name, cfb::read | cfb::shareExclusive, f))) continue;
      std::string octets(size_t(f->Size()), '\0');
      size_t lu = 0;
      f->Read(octets.data(), octets.size(), &lu);
      octets.resize(lu);
      tous[nom] = octets;
    }
  }

  cfb::Ref<cfb::Storage> racine_;
};

// The class names of the events of a day's log, in order.
inline std::vector<std::string> Evenements(const std::optional<std::string>& journal, int version = 1) {
  std::vector<std::string> noms;
  if (!journal) return noms;
  archive::MemoryStream m(reinterpret_cast<const uint8_t*>(journal->data()), journal->size());
  CArchive ar(m, CArchive::load);
  try {
    while (ar.Remaining() > 0) {
      auto ev = Evt::LireEvenement(ar, version);
      noms.push_back(ev ? ev->NomClasse() : "?");
    }
  } catch (const base::FileException&) {
    noms.push_back("<cut>");
  }
  ar.Abort();
  return noms;
}

}  // namespace suivitest
