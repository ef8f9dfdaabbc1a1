#pragma once
// The exercise list as the tracking recorder and the statistics screen see it. The summary of a
// starting exercise page and the questions of the video-exercise page come from the pages, which
// set them through the two functions when they exist; until then nothing is stored for them.
#include <functional>
#include <memory>

#include "exercises/list/ListeExercice.h"
#include "tracking/recorder/SuiviEleve.h"

class CListeExercicesSuivi : public IListeExercicesSuivi {
 public:
  explicit CListeExercicesSuivi(CListeExercice& liste) : m_liste(liste) {}

  void EcrireResultats(archive::Stream& flux, int set) override { m_liste.EcrireResultats(flux, set); }
  bool LireResultats(archive::Stream& flux, int set) override { return m_liste.LireResultats(flux, set); }
  void NoterTempsExercice(const Evt::Base& ev) override { m_liste.NoterTempsExercice(ev); }
  void AjouterTempsVideo(const COleDateTimeSpan& duree) override { m_liste.AjouterTempsVideo(duree); }
  int CalculerScore() override { return m_liste.CalculerScore(); }
  void Reinitialiser() override { m_liste.Reinitialiser(); }
  int CompterResultats(int etat, int type) override { return m_liste.CompterResultats(etat, type, nullptr, false, 1); }
  std::unique_ptr<SuiviExo> MakeSuiviExo(CTypeBase* page) override { return m_resume ? m_resume(page) : nullptr; }
  bool GetQuestionVideo(CVueVideoEx* page, int question, Suivi::QuestionVideo& q) override {
    return m_questionVideo && m_questionVideo(page, question, q);
  }

  void SetResume(std::function<std::unique_ptr<SuiviExo>(CTypeBase*)> f) { m_resume = std::move(f); }
  void SetQuestionVideo(std::function<bool(CVueVideoEx*, int, Suivi::QuestionVideo&)> f) {
    m_questionVideo = std::move(f);
  }

 private:
  CListeExercice& m_liste;
  std::function<std::unique_ptr<SuiviExo>(CTypeBase*)> m_resume;
  std::function<bool(CVueVideoEx*, int, Suivi::QuestionVideo&)> m_questionVideo;
};
