// The choice of the next exercise: the dialogue question's exercises first, then an exercise not
// finished (not started, then shown, begun, failed), searching on from each type's current one;
// when nothing is left the type starts over at random.
#include <cstdio>

#include "exercises/list/ListeExercice.h"
#include "platform/base/Random.h"
#include "platform/base/Seed.h"

std::string CListeExercice::GetFichierExercice(int type) const {
  if (m_strDossier.empty()) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "Type%d.enf", type);
  return m_strDossier + buf;
}

bool CListeExercice::Qualifie(int type, int index, const ResultatExercice& e, bool reco) const {
  if (EstIllisible(type, index + 1)) return false;
  return !(reco && GetReco(type)) || e.reco;
}

int CListeExercice::SetCourant(int type, int index, CContexteExercice& place) {
  std::string fichier = GetFichierExercice(type);
  place.SetTexteExercice(fichier);
  place.SetExercice(type, index + 1);
  auto* rt = const_cast<ResultatsType*>(Type(0, type));
  if (fichier.empty() || !rt) return 0;
  m_nDernierType = type - 1;
  rt->courant = index;
  return type;
}

int CListeExercice::ChoisirExercice(int a, CContexteExercice& place) {
  const bool reco = m_reconnaissance && m_reconnaissance();
  const int q = (place.IsQuestion() || place.IsQuestionGenerale()) ? place.GetQuestion() : 0;

  if (a == 11) {
    place.SetTexteExercice(m_strDossier + "Type11.cfg");
    place.SetExercice(11, 0);
    return 11;
  }
  if (m_resultats[0].empty()) return 0;  // no course

  // Exercises of the dialogue question the learner comes from, in the type chosen last.
  if (q != 0 && a == 0) {
    int t = m_nDernierType + 1;
    if (const ResultatsType* rt = Type(0, t)) {
      for (size_t i = 0; i < rt->exercices.size(); ++i) {
        const ResultatExercice& e = rt->exercices[i];
        if (e.ContientQuestion(q) && !e.EstReussi() && Qualifie(t, int(i), e, reco))
          return SetCourant(t, int(i), place);
      }
    }
  }

  for (int k = 1; k <= 5; ++k) {
    for (int t = 1; t < 11; ++t) {
      if (!EstActif(t) || (a != 0 && t != a)) continue;
      const ResultatsType* rt = Type(0, t);
      if (!rt || rt->exercices.empty()) continue;
      const int n = int(rt->exercices.size());
      const int c = rt->courant >= 0 && rt->courant < n ? rt->courant : 0;
      const ResultatExercice& cur = rt->exercices[size_t(c)];
      if (cur.CompterEtat(esCommence) > 0 && Qualifie(t, c, cur, reco)) return SetCourant(t, c, place);
      // Onwards from the current one, wrapping; for any type the current one comes last.
      int steps = a != 0 ? n - 1 : n;
      for (int s = 1; s <= steps; ++s) {
        int i = (c + s) % n;
        const ResultatExercice& e = rt->exercices[size_t(i)];
        if (e.CompterEtat(k) > 0 && Qualifie(t, i, e, reco)) return SetCourant(t, i, place);
      }
    }
  }

  if (a != 0) {
    const ResultatsType* rt = Type(0, a);
    if (rt && rt->courant >= 0 && size_t(rt->courant) < rt->exercices.size()) {
      const ResultatExercice& e = rt->exercices[size_t(rt->courant)];
      if (!e.EstReussi() && Qualifie(a, rt->courant, e, reco)) return SetCourant(a, rt->courant, place);
    }
  }

  // Nothing left: the type (or every enabled type) starts over; best results stay.
  for (int t = 1; t <= kNbTypes; ++t) {
    if (!EstActif(t) || (a != 0 && t != a)) continue;
    auto* rt = const_cast<ResultatsType*>(Type(0, t));
    if (!rt) continue;
    rt->courant = 0;
    for (auto& e : rt->exercices) {
      e.dernierScore = 0;
      for (auto& p : e.parties) p.etat = esNonCommence;
    }
  }

  // For any type, the first enabled type with real exercises (the placeholders of types without
  // exercises have no parts), one that can be read where there is one.
  int t = a;
  if (a == 0) {
    t = 11;
    int illisible = 0;
    for (int u = 1; u <= 10 && t == 11; ++u) {
      const ResultatsType* rt = Type(0, u);
      if (!EstActif(u) || !rt) continue;
      for (size_t i = 0; i < rt->exercices.size() && t == 11; ++i) {
        if (rt->exercices[i].parties.empty()) continue;
        if (!EstIllisible(u, int(i) + 1))
          t = u;
        else if (illisible == 0)
          illisible = u;
      }
    }
    if (t == 11 && illisible != 0) t = illisible;
  }
  base::Srand(base::SeedNow());
  int index = 0;
  if (const ResultatsType* rt = Type(0, t)) index = Tirer(t, *rt, reco && GetReco(t));
  return SetCourant(t, index, place);
}
