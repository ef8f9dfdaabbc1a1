#pragma once
// The exercise screen on the headless desktop hosting one of the word-label, matching,
// letter-guessing or crossword pages on an exercise file written by the test. Types the screen's
// list does not choose by itself are shown by switching to their tab, as the tab command does.
#include <filesystem>
#include <string>

#include "exercises/inscription/PagesJeux.h"
#include "screens/buttons/DibButton.h"
#include "tests/exercises/screen/EcranFixture.h"
#include "tests/support/Dossiers.h"

namespace ecrantest {

// A recognition front whose next take is the text the test gives.
struct RecoDit : RecoFaux {
  std::string dit;
  std::string GetTexteReconnu(int) override { return dit; }
};

class JeuxFixture : public EcranFixture {
 protected:
  void SetUp() override {
    EcranFixture::SetUp();
    // The keyboard keys' picture is the build's.
    SetDossierRessources(testsupport::DossierBin() + "/");
    InscrirePagesJeux();
  }
  // Exercise file TypeN.enf of the course (its text as given) and an index naming `nb` exercises.
  template <class Page>
  Page* Heberger(int type, const std::string& enf, int nb = 1) {
    const std::string ex = dir.Dir("course/EXERCICE");
    testsupport::Write(ex + "Type" + std::to_string(type) + ".enf", enf);
    index = "[Type" + std::to_string(type) + "]\nNb=" + std::to_string(nb) + "\n";
    Charger();
    Ouvrir();
    if (!ecran->GetPageExercice() || ecran->GetPageExercice()->GetType() != type) ecran->AfficherOnglet(type);
    bureau.desk->ProcessPending();
    return dynamic_cast<Page*>(ecran->GetPageExercice());
  }
  void TearDown() override {
    EcranFixture::TearDown();
    SetDossierRessources({});
  }
  int Compter(const std::string& classe) const {
    int n = 0;
    for (const auto& l : journal.lignes) n += l.classe == classe;
    return n;
  }
  const Journal::Ligne* Derniere(const std::string& classe) const {
    for (auto it = journal.lignes.rbegin(); it != journal.lignes.rend(); ++it)
      if (it->classe == classe) return &*it;
    return nullptr;
  }
  void Photo(const std::string& nom) {
    const std::string d = testsupport::DossierBin() + "/../screenshots";
    std::filesystem::create_directories(d);
    bureau.desk->UpdateWindows();
    gfx::WritePng(bureau.desk->Snapshot(), d + "/" + nom + ".png");
  }
  // The page written alone and read back.
  template <class Page>
  static std::unique_ptr<Page> Copie(Page& p) {
    archive::MemoryStream flux;
    {
      archive::Archive ar(flux, archive::Archive::store);
      ar.WriteObject(&p);
      ar.Close();
    }
    archive::MemoryStream lu(flux.Data(), "UNDO.000");
    archive::Archive ar(lu, archive::Archive::load);
    return std::unique_ptr<Page>(dynamic_cast<Page*>(ar.ReadObject(&CVueBase::classInfo)));
  }
};

}  // namespace ecrantest
