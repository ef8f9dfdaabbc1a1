/*
 * Saves and loads a mixer control's values, preceded by their count, then four numbers; both
 * branches must keep the same order and types.
 */
#include "speech/mixer/ElementMixer.h"

VLS_IMPLEMENT_SERIAL(CElementMixer, CObject, 1)

void CElementMixer::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(m_valeurs.size());
    for (uint32_t v : m_valeurs) ar << v;
    ar << m_nMixer << m_nControle << m_nTypeDetails << m_nItems;
  } else {
    const uint64_t n = ar.ReadCount(sizeof(uint32_t));
    m_valeurs.assign(size_t(n), 0);
    for (uint32_t& v : m_valeurs) ar >> v;
    ar >> m_nMixer >> m_nControle >> m_nTypeDetails >> m_nItems;
  }
}
