/*
 * Turns events, times or anything else that writes to an archive into plain bytes, and joins such
 * pieces into the records a test expects.
 */
#pragma once
// Small helpers of the event tests: store through a fresh archive, read back.
#include <functional>

#include "platform/archive/Archive.h"
#include "tracking/events/Evenements.h"

namespace evtest {

inline base::Bytes Stocker(const std::function<void(archive::Archive&)>& f) {
  archive::MemoryStream m;
  {
    // Destroyed before the bytes are taken, so whatever it writes on closing is included.
    archive::Archive ar(m, archive::Archive::store);
    f(ar);
  }
  return m.Data();
}

inline base::Bytes StockerEvenement(const Evt::Base& e, int version) {
  return Stocker([&](archive::Archive& ar) { e.Store(ar, version); });
}

inline base::Bytes TempsStocke(const COleDateTime& t) {
  return Stocker([&](archive::Archive& ar) { ar << t; });
}

inline base::Bytes Concat(std::initializer_list<base::Bytes> parts) {
  base::Bytes r;
  for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

}  // namespace evtest
