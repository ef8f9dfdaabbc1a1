/*
 * Writes tracking events to an archive and reads them back. Members add themselves to their
 * event's list as they are constructed, and Size, Store and Load walk that list, so declaration
 * order is record order. LireEvenement reads the code byte, has CreerEvenement build the object
 * from the registry, then lets Load fill it.
 */
#include "tracking/events/Evenements.h"

#include <algorithm>

namespace Evt {

// The list holds the addresses of members inside the event, so they are valid only while the event
// lives.
VarBase::VarBase(Base* owner, const char* name) : m_nom(name) { owner->m_membres.push_back(this); }

int32_t VarBase::LireTaille(CArchive& ar, size_t bytesEach) {
  int32_t n;
  ar >> n;
  // Refused before the cast below, which would turn a negative count into a huge one.
  if (n < 0) archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
  if (bytesEach) ar.Need(uint64_t(n) * bytesEach);
  return n;
}

// Must agree with what Store writes from version 1: two length bytes, then the text cut at
// kLongueurMax.
int32_t String::Size() const { return int32_t(std::min(m_s.size(), kLongueurMax) + 2); }

CArchive& String::Store(CArchive& ar, int version) const {
  if (version == 0) return ar << m_s;
  size_t n = std::min(m_s.size(), kLongueurMax);
  ar << uint16_t(n);
  ar.Write(m_s.data(), n);
  return ar;
}

CArchive& String::Load(CArchive& ar, int version) {
  if (version == 0) return ar >> m_s;
  uint16_t n;
  ar >> n;
  // Tested before the string is sized, so a short archive leaves it empty.
  if (ar.Remaining() < n) {
    m_s.clear();
    archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
  }
  m_s.assign(n, '\0');
  ar.ReadExact(m_s.data(), n);
  return ar;
}

std::string String::Decrire() const {
  static const char* const hex = "0123456789ABCDEF";
  std::string s = "\"";
  for (unsigned char c : m_s) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Control bytes become two hex digits, 0x1F giving \x1F; bytes from 0x80 up pass unchanged.
      s += "\\x";
      s += hex[c >> 4];
      s += hex[c & 15];
    } else {
      s += char(c);
    }
  }
  return s + "\"";
}

Base::Base() : m_temps(COleDateTime::Now()) {}

int32_t Base::Size() const {
  // The creation time; the code byte and the size field itself are not counted.
  int32_t n = 12;
  for (const VarBase* m : m_membres) n += m->Size();
  return n;
}

CArchive& Base::Store(CArchive& ar, int version) const {
  ar << TypeCode();
  if (version > 0) ar << Size();
  ar << m_temps;
  for (const VarBase* m : m_membres) m->Store(ar, version);
  return ar;
}

CArchive& Base::Load(CArchive& ar, int version) {
  if (version > 0) {
    int32_t size;
    ar >> size;  // the reader knows the class; the size only serves to skip unknown codes
  }
  ar >> m_temps;
  for (VarBase* m : m_membres) m->Load(ar, version);
  return ar;
}

const std::map<uint8_t, Fabrique>& Registre() {
  static const std::map<uint8_t, Fabrique> registre = [] {
    std::map<uint8_t, Fabrique> r;
#define VLS_EVT_REGISTER(code, cls, ...) \
  r.emplace(uint8_t(code), []() -> std::unique_ptr<Base> { return std::make_unique<cls>(); });
    VLS_EVT_CATALOGUE(VLS_EVT_REGISTER)
#undef VLS_EVT_REGISTER
    return r;
  }();
  return registre;
}

namespace {
// Built before the program's main work begins, so later lookups only read it.
const auto& registreAuDemarrage = Registre();
}  // namespace

std::unique_ptr<Base> CreerEvenement(uint8_t code) {
  const auto& r = Registre();
  auto it = r.find(code);
  return it == r.end() ? nullptr : it->second();
}

std::unique_ptr<Base> LireEvenement(CArchive& ar, int version, uint8_t* codeOut) {
  uint8_t code;
  ar >> code;
  if (codeOut) *codeOut = code;
  if (auto ev = CreerEvenement(code)) {
    ev->Load(ar, version);
    return ev;
  }
  // Version 0 records carry no size, so an unknown one cannot be skipped.
  if (version < 1) return nullptr;
  int32_t size;
  ar >> size;
  if (size == 0) return nullptr;
  if (size < 0) archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
  ar.Need(uint64_t(size));
  // Skipped through a small buffer: the size comes from the file.
  uint8_t buf[4096];
  // A size of 10000 is read as 4096, 4096 and 1808 bytes.
  for (size_t left = size_t(size); left;) {
    size_t k = std::min(left, sizeof buf);
    ar.ReadExact(buf, k);
    left -= k;
  }
  return nullptr;
}

}  // namespace Evt
