#pragma once
// CElementMixer: one saved mixer control, as the mixer file keeps it (values, then mixer, control,
// details kind and item count); the other members only serve the adapting after the save.
#include <cstdint>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/audio/Mixer.h"

class CElementMixer : public CObject {
  VLS_DECLARE_SERIAL(CElementMixer)

 public:
  // Details kinds.
  static constexpr uint32_t kDetailsBooleen = 1;
  static constexpr uint32_t kDetailsSigne = 3;
  static constexpr uint32_t kDetailsNonSigne = 4;

  void Serialize(CArchive& ar) override;

  uint32_t m_nMixer = 0;
  uint32_t m_nTypeDestination = 0;
  audio::MixerControlKind m_typeControle = audio::MixerControlKind::Other;
  uint32_t m_nTypeLigne = 0;
  uint32_t m_nControle = 0;
  uint32_t m_nTypeDetails = 0;
  uint32_t m_nItems = 0;
  uint32_t m_nMaximum = 0;
  uint32_t m_nPas = 0;
  std::vector<uint32_t> m_valeurs;
};
