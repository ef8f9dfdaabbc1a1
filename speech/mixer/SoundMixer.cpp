/*
 * Takes over the machine's mixer and later puts it back, by way of a file of saved controls.
 * SauverEtAdapter walks the devices and their playback and recording lines, collects one list of
 * elements, writes it to the file and hands the same list to Adapter, which sets the program's
 * levels; Restaurer writes the saved values back. The methods share one mixer handle: Ouvrir must
 * succeed before a helper uses m_hMixer, and the public operations finish with it closed.
 * LireListe leaves its result in m_noms and m_valeurs, which the next list overwrites.
 */
#include "speech/mixer/SoundMixer.h"

#include <algorithm>
#include <cstdio>

#include "coursedata/config/Preferences.h"
#include "platform/archive/Stream.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"

using audio::MixerControl;
using audio::MixerControlKind;
using audio::MixerLine;

SoundMixer::SoundMixer(audio::Mixer& mixer, CPreferences& preferences) : m_mixer(mixer), m_prefs(preferences) {
  LireSourceEnregistrement();
}

SoundMixer& SoundMixer::Global() {
  static SoundMixer mixer(audio::SystemMixer(), ThePreferences());
  return mixer;
}

std::string SoundMixer::CheminFichier() { return base::StateDir() + "MIXER.SER"; }

bool SoundMixer::Ouvrir(int mixer) {
  // Asking again for the mixer already open keeps its handle and leaves m_nResultat as it was, so
  // a loop over saved controls can call this for each one. Another number closes the old handle
  // first.
  if (m_hMixer && m_nMixerOuvert == mixer) return true;
  Fermer();
  int r = audio::kMixerOk;
  m_hMixer = m_mixer.Open(mixer, &r);
  Verifier(r);
  if (!m_hMixer) return false;
  m_nMixerOuvert = mixer;
  return true;
}

void SoundMixer::Fermer() {
  m_hMixer.reset();
  m_nMixerOuvert = -1;
}

// Needs an open mixer, as m_hMixer is used without a test. An item count of 0 goes with a single
// value for the whole control, as in the volume writes.
bool SoundMixer::Ecrire(uint32_t controle, uint32_t items, const std::vector<uint32_t>& valeurs) {
  return Verifier(m_hMixer->SetValues(controle, items, valeurs)) == audio::kMixerOk;
}

bool SoundMixer::LireListe(const MixerControl& controle) {
  m_noms.clear();
  m_valeurs.clear();
  if (Verifier(m_hMixer->GetItems(controle.id, controle.items, m_noms)) != audio::kMixerOk) return false;
  if (Verifier(m_hMixer->GetValues(controle.id, controle.items, m_valeurs)) != audio::kMixerOk) return false;
  // One name and one value per item, whatever the backend answered.
  return m_noms.size() == controle.items && m_valeurs.size() == controle.items;
}

// Copies out the first control of the wanted kind, in the order the mixer lists them. `trouve`
// keeps its old content when the result is false, so test the result before using it.
bool SoundMixer::Premier(uint32_t ligne, MixerControlKind type, MixerControl& trouve) {
  std::vector<MixerControl> controles;
  if (Verifier(m_hMixer->GetControls(ligne, controles)) != audio::kMixerOk) return false;
  for (const auto& c : controles)
    if (c.kind == type) {
      trouve = c;
      return true;
    }
  return false;
}

void SoundMixer::SetFraction(const MixerControl& controle, uint64_t numerateur, uint64_t denominateur) {
  // The product is taken in 64 bits before the division, so a large maximum does not overflow.
  // Level 7 of 10 with maximum 65535 gives 458745 / 10 = 45874, the fraction being dropped.
  Ecrire(controle.id, 0, {uint32_t(numerateur * controle.maximum / denominateur)});
}

void SoundMixer::EnregistrerControles(int mixer, uint32_t typeDestination, const MixerLine& ligne, Elements& elements) {
  std::vector<MixerControl> controles;
  if (Verifier(m_hMixer->GetControls(ligne.id, controles)) != audio::kMixerOk) return;
  for (const auto& c : controles) {
    auto e = std::make_unique<CElementMixer>();
    e->m_nMixer = uint32_t(mixer);
    e->m_nTypeDestination = typeDestination;
    e->m_typeControle = c.kind;
    e->m_nTypeLigne = ligne.component;
    e->m_nControle = c.id;
    switch (c.kind) {
      case MixerControlKind::OnOff:
      case MixerControlKind::Mute:
        // `continue` inside the switch moves on to the next control of the loop, so a control
        // whose values cannot be read is never pushed and does not reach the file.
        if (Verifier(m_hMixer->GetValues(c.id, c.items, e->m_valeurs)) != audio::kMixerOk) continue;
        e->m_nTypeDetails = CElementMixer::kDetailsBooleen;
        e->m_nItems = c.items;
        break;
      case MixerControlKind::Volume:
        if (Verifier(m_hMixer->GetValues(c.id, 0, e->m_valeurs)) != audio::kMixerOk) continue;
        e->m_nTypeDetails = CElementMixer::kDetailsNonSigne;
        e->m_nItems = 0;
        e->m_nMaximum = c.maximum;
        e->m_nPas = c.steps;
        break;
      case MixerControlKind::Mixer:
      case MixerControlKind::Mux: {
        if (typeDestination != audio::kMixerDstWaveIn || !LireListe(c)) continue;
        e->m_nTypeDetails = CElementMixer::kDetailsBooleen;
        e->m_nItems = c.items;
        // The element takes its copy before m_valeurs is changed below, so the file holds the
        // learner's selection and not the program's.
        e->m_valeurs = m_valeurs;
        // The microphone alone records, unless line-in may and something is selected already.
        const bool selection = std::any_of(m_valeurs.begin(), m_valeurs.end(), [](uint32_t v) { return v != 0; });
        // With microphone and line-in at {0, 1}, the preference off gives {1, 0}; with it on, {0,
        // 1} is written back unchanged. From {0, 0} the microphone is chosen either way.
        if (!m_prefs.GetBool("PRO", "MixerLineInEnable", false) || !selection)
          for (size_t i = 0; i < m_valeurs.size(); ++i)
            m_valeurs[i] = m_noms[i].component == audio::kMixerSrcMicrophone ? 1 : 0;
        Ecrire(c.id, c.items, m_valeurs);
        break;
      }
      default:
        continue;
    }
    elements.push_back(std::move(e));
  }
}

bool SoundMixer::SauverEtAdapter(const std::string& fichier) {
  Elements elements;
  for (int m = 0; m < m_mixer.DeviceCount(); ++m) {
    std::string nom;
    if (Verifier(m_mixer.GetDeviceName(m, nom)) != audio::kMixerOk || !Ouvrir(m)) continue;
    const int destinations = m_hMixer->DestinationCount();
    for (int i = 0; i < destinations; ++i) {
      MixerLine destination;
      if (Verifier(m_hMixer->GetDestination(i, destination)) != audio::kMixerOk) continue;
      if (destination.component != audio::kMixerDstSpeakers && destination.component != audio::kMixerDstWaveIn)
        continue;
      // The destination line has controls of its own beside those of its sources. Both are stored
      // with the destination's component, by which Adapter tells playback from recording.
      EnregistrerControles(m, destination.component, destination, elements);
      for (uint32_t j = 0; j < destination.sources; ++j) {
        MixerLine source;
        if (Verifier(m_hMixer->GetSource(i, int(j), source)) != audio::kMixerOk) continue;
        EnregistrerControles(m, destination.component, source, elements);
      }
    }
    Fermer();
  }

  // The file is written before Adapter changes volumes and mutes: if writing raises an exception,
  // these are still as they were found.
  base::WriteFileAtomic(fichier, EcrireElements(elements, fichier));

  Adapter(elements);
  return true;
}

base::Bytes SoundMixer::EcrireElements(Elements& elements, const std::string& nom) {
  archive::MemoryStream flux({}, nom);
  CArchive ar(flux, CArchive::store);
  archive::SerializeObjects(ar, elements);
  ar.Close();
  return flux.Data();
}

SoundMixer::Elements SoundMixer::LireElements(const base::Bytes& donnees, const std::string& nom) {
  Elements elements;
  archive::MemoryStream flux(donnees, nom);
  CArchive ar(flux, CArchive::load);
  archive::SerializeObjects(ar, elements);
  ar.Close();
  // Every saved control is an object; a null in the array is a damaged file.
  for (const auto& e : elements)
    if (!e) base::FileException::Throw(base::FileException::invalidFile, nom);
  return elements;
}

void SoundMixer::Adapter(const Elements& elements) {
  const int volume = m_prefs.GetVolume();
  for (const auto& e : elements) {
    if (!Ouvrir(int(e->m_nMixer))) break;
    const uint32_t items = std::max<uint32_t>(e->m_nItems, 1);
    if (e->m_nTypeDestination == audio::kMixerDstSpeakers &&
        (e->m_nTypeLigne == audio::kMixerDstSpeakers || e->m_nTypeLigne == audio::kMixerSrcWaveOut)) {
      // Playback: switches and mutes go to 0 and the volume to tenths of its maximum. Volume 7
      // with maximum 65535 gives 45874, as SetFraction would.
      if (e->m_typeControle == MixerControlKind::OnOff || e->m_typeControle == MixerControlKind::Mute)
        Ecrire(e->m_nControle, e->m_nItems, std::vector<uint32_t>(items, 0));
      else if (e->m_typeControle == MixerControlKind::Volume)
        Ecrire(e->m_nControle, 0, {uint32_t(double(e->m_nMaximum) * (volume * 0.1))});
    } else if (e->m_nTypeDestination == audio::kMixerDstWaveIn && e->m_nTypeLigne == audio::kMixerSrcMicrophone) {
      // The microphone level is nine tenths of the maximum, whatever the volume preference: 65535
      // gives 58981.
      if (e->m_typeControle == MixerControlKind::Volume)
        Ecrire(e->m_nControle, 0, {uint32_t(double(e->m_nMaximum) * double(0.9f))});
      else if (e->m_typeControle == MixerControlKind::Mute)
        Ecrire(e->m_nControle, e->m_nItems, std::vector<uint32_t>(items, 0));
    }
  }
  Fermer();
}

bool SoundMixer::Restaurer(const std::string& fichier) {
  Elements elements;
  try {
    elements = LireElements(base::ReadFile(fichier), fichier);
  } catch (const base::FileException&) {
    return false;
  }
  // Removed once its content is in memory and before the controls are set, so that a later call
  // does not set the same old values again.
  std::remove(fichier.c_str());

  for (const auto& e : elements) {
    if (!Ouvrir(int(e->m_nMixer))) continue;
    if (e->m_nTypeDetails == CElementMixer::kDetailsBooleen || e->m_nTypeDetails == CElementMixer::kDetailsSigne ||
        e->m_nTypeDetails == CElementMixer::kDetailsNonSigne)
      Ecrire(e->m_nControle, e->m_nItems, e->m_valeurs);
  }
  Fermer();
  return true;
}

bool SoundMixer::SetVolume(int niveau) {
  // Above 10 the product would pass the control's maximum.
  niveau = std::clamp(niveau, 0, 10);
  MixerLine haut_parleurs;
  if (!Ouvrir(0) || Verifier(m_hMixer->GetDestination(0, haut_parleurs)) != audio::kMixerOk) {
    Fermer();
    return false;
  }
  MixerControl c;
  if (Premier(haut_parleurs.id, MixerControlKind::Volume, c)) SetFraction(c, uint64_t(niveau), 10);
  for (uint32_t j = 0; j < haut_parleurs.sources; ++j) {
    MixerLine source;
    if (Verifier(m_hMixer->GetSource(0, int(j), source)) != audio::kMixerOk ||
        source.component != audio::kMixerSrcWaveOut)
      continue;
    std::vector<MixerControl> controles;
    if (Verifier(m_hMixer->GetControls(source.id, controles)) != audio::kMixerOk) continue;
    if (Premier(source.id, MixerControlKind::Volume, c)) SetFraction(c, uint64_t(niveau), 10);
    // The first readable wave-out source ends the search, even when it has no volume control.
    break;
  }
  Fermer();
  return true;
}

// Looks among the sources of destination 1 for the first readable microphone or line-in whose flag
// is set; with both flags set, the lower source index decides. The mixer stays open because the
// caller still has to use the control, so the caller must call Fermer whatever the result.
bool SoundMixer::ControleEnregistrement(MixerControl& controle) {
  MixerLine enregistrement;
  if (!Ouvrir(0) || Verifier(m_hMixer->GetDestination(1, enregistrement)) != audio::kMixerOk) return false;
  for (uint32_t j = 0; j < enregistrement.sources; ++j) {
    MixerLine source;
    if (Verifier(m_hMixer->GetSource(1, int(j), source)) != audio::kMixerOk) continue;
    const bool choisie = (source.component == audio::kMixerSrcMicrophone && m_bMicro) ||
                         (source.component == audio::kMixerSrcLine && m_bLigne);
    if (!choisie) continue;
    std::vector<MixerControl> controles;
    if (Verifier(m_hMixer->GetControls(source.id, controles)) != audio::kMixerOk) continue;
    return Premier(source.id, MixerControlKind::Volume, controle);
  }
  return false;
}

void SoundMixer::SetNiveauEnregistrement(int niveau) {
  niveau = std::clamp(niveau, 0, 65535);
  MixerControl c;
  // Maps 0..65535 onto the control's own range: for 0 to 255, level 32768 gives 255 * 32768 /
  // 65535 = 127. The order test keeps the unsigned difference from wrapping.
  if (ControleEnregistrement(c) && c.maximum >= c.minimum)
    Ecrire(c.id, 0, {uint32_t(c.minimum + uint64_t(c.maximum - c.minimum) * uint64_t(niveau) / 65535)});
  Fermer();
}

int SoundMixer::GetNiveauEnregistrement() {
  MixerControl c;
  std::vector<uint32_t> valeurs;
  int niveau = 0;
  if (ControleEnregistrement(c) && Verifier(m_hMixer->GetValues(c.id, 0, valeurs)) == audio::kMixerOk &&
      !valeurs.empty())
    niveau = int(valeurs[0]);
  Fermer();
  return niveau;
}

bool SoundMixer::LireSourceEnregistrement() {
  m_bMicro = m_bLigne = false;
  MixerLine enregistrement;
  if (!Ouvrir(0) || Verifier(m_hMixer->GetDestination(1, enregistrement)) != audio::kMixerOk) {
    Fermer();
    return false;
  }
  MixerControl c;
  if (Premier(enregistrement.id, MixerControlKind::Mixer, c) && LireListe(c)) {
    for (size_t i = 0; i < m_noms.size(); ++i) {
      if (m_noms[i].component == audio::kMixerSrcMicrophone) m_bMicro = m_valeurs[i] != 0;
      else if (m_noms[i].component == audio::kMixerSrcLine) m_bLigne = m_valeurs[i] != 0;
    }
  }
  // With no usable list, or with neither source on, the microphone is assumed, so that
  // ControleEnregistrement still has a line to look for.
  if (!m_bMicro && !m_bLigne) m_bMicro = true;
  Fermer();
  return true;
}
