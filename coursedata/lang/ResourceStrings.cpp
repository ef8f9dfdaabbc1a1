/*
 * Looks up numbered texts in the installed language module and converts them to that language's
 * code page. An installation replaces the language settings and the module together under the
 * mutex, and each load works on a copied State, so it sees one consistent set. ChargerTexte hands
 * out pointers into a per-thread ring, which starts over when the loader or its epoch differs from
 * the one the ring was last used with.
 */
#include "coursedata/lang/ResourceStrings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/base/CodePage.h"

namespace {

// Shared by all loaders, so an epoch value is not reused: a loader built at the address of a
// destroyed one still fails the ring's epoch test.
std::atomic<uint64_t> gEpochs{0};
constexpr size_t kSlotReserve = 512;

// Each thread has its own ring, tied to one loader and one of its initialisations.
struct Ring {
  const ResourceStrings* owner = nullptr;
  uint64_t epoch = 0;
  int dernier = 0;
  std::string slots[ResourceStrings::kNbSlots];
};
thread_local Ring tRing;

}  // namespace

ResourceStrings::ResourceStrings() : epoch_(++gEpochs) {
  InitialiserTextesCode("ANG", nullptr);
}

void ResourceStrings::InitialiserTextesCode(std::string_view code, LanguageModule module) {
  InitialiserTextes(GetIndexLangue(code), std::move(module));
}

void ResourceStrings::InitialiserTextes(int langue, LanguageModule module) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.langue = (langue >= 0 && langue < kNbLangues) ? langue : 0;
  state_.charset = GetCharsetLangue(langue);
  state_.codePage = GetCodePageLangue(langue);
  state_.flags = 0;
  if (IsLangueGaucheADroite(langue)) state_.flags |= kGaucheADroite;
  if (base::IsDoubleByteCodePage(state_.codePage)) state_.flags |= kDoubleOctet;
  state_.module = std::move(module);
  epoch_ = ++gEpochs;
}

// The copied shared_ptr keeps the library alive while a load reads its blocks, even if another
// thread installs a new one meanwhile.
ResourceStrings::State ResourceStrings::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

bool ResourceStrings::Charger(unsigned numero, std::string& texte) const {
  texte.assign(1, '?');
  State s = Snapshot();
  if (!s.module || numero > 0xFFFF) return false;
  LanguageLibrary::Block block;
  // Texts are stored sixteen to a block and blocks count from 1: number 35 is entry 3 of block 3,
  // entries counting from 0.
  if (!s.module->FindBlock(numero / 16 + 1, block)) return false;
  if (!(block.present & (1u << (numero % 16)))) return false;
  // Walk the entries; each one must fit in what is left of the block.
  size_t pos = 0;
  // An entry is a length followed by that many units, so an empty one still takes one unit: with
  // lengths 2, 0, 3 the third entry starts at position 4.
  for (unsigned entry = 0;; ++entry) {
    if (pos >= block.size) return false;
    size_t len = block.data[pos];
    // pos is below size here, so the subtraction cannot wrap.
    if (len > block.size - pos - 1) return false;
    if (entry == numero % 16) {
      std::u16string units(block.data + pos + 1, block.data + pos + 1 + len);
      // Copied into the caller's buffer, not moved: a ring slot keeps its storage, so a pointer
      // handed out earlier still reads the slot's current text.
      if (units.empty()) texte.clear();
      else {
        std::string converted = base::FromUtf16(s.codePage, units);
        texte.assign(converted.data(), converted.size());
      }
      return true;
    }
    pos += 1 + len;
  }
}

const char* ResourceStrings::ChargerTexte(unsigned numero) {
  uint64_t epoch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    epoch = epoch_;
  }
  Ring& ring = tRing;
  if (ring.owner != this || ring.epoch != epoch) {
    ring.owner = this;
    ring.epoch = epoch;
    ring.dernier = 0;
    // Makes room ahead of use; a text longer than the slot's capacity makes it reallocate, and
    // pointers handed out from it earlier no longer hold.
    for (std::string& slot : ring.slots) slot.reserve(kSlotReserve);
  }
  ring.dernier = (ring.dernier + 1) % kNbSlots;
  std::string& slot = ring.slots[ring.dernier];
  // The result can be ignored: on failure the slot holds "?".
  Charger(numero, slot);
  return slot.c_str();
}

std::string ResourceStrings::ChargerChaine(unsigned numero) const {
  std::string s;
  Charger(numero, s);
  return s;
}

bool ResourceStrings::ConvertirTexte(const char16_t* chars, size_t count, std::string& out) const {
  out.clear();
  if (!chars || count == 0) return true;
  out = base::FromUtf16(GetCodePage(), std::u16string(chars, count));
  return true;
}

bool ResourceStrings::IsDoubleOctet() const { return (Snapshot().flags & kDoubleOctet) != 0; }
bool ResourceStrings::IsGaucheADroite() const { return (Snapshot().flags & kGaucheADroite) != 0; }
int ResourceStrings::GetLangue() const { return Snapshot().langue; }
uint8_t ResourceStrings::GetCharset() const { return Snapshot().charset; }
uint16_t ResourceStrings::GetCodePage() const { return Snapshot().codePage; }
LanguageModule ResourceStrings::GetModule() const { return Snapshot().module; }

ResourceStrings& TheResourceStrings() {
  // Built on first use; C++ guarantees a single construction even when several threads call at
  // once.
  static ResourceStrings strings;
  return strings;
}

const char* ChargerTexte(unsigned numero) { return TheResourceStrings().ChargerTexte(numero); }
std::string ChargerChaine(unsigned numero) { return TheResourceStrings().ChargerChaine(numero); }
void InitialiserTextesCode(std::string_view code, LanguageModule module) {
  TheResourceStrings().InitialiserTextesCode(code, std::move(module));
}
void InitialiserTextes(int langue, LanguageModule module) {
  TheResourceStrings().InitialiserTextes(langue, std::move(module));
}
