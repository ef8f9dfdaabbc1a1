#pragma once
// The typed members of tracking events and their stored forms.
//
// A member belongs to one event: made with its owner, it joins the owner's member list in
// declaration order, and the event's size, store and load walk that list. A member can also stand
// alone, made from a value. Members are never copied. Every count and size read back is checked
// against what the archive still holds before anything is allocated.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "tracking/events/Matrice.h"

namespace Evt {

class Base;

class VarBase {
 public:
  VarBase() = default;
  // Joins the member list of `owner` under `name`.
  VarBase(Base* owner, const char* name);
  virtual ~VarBase() = default;
  VarBase(const VarBase&) = delete;
  VarBase& operator=(const VarBase&) = delete;

  // Bytes that Store writes.
  virtual int32_t Size() const = 0;
  virtual CArchive& Store(CArchive& ar, int version) const = 0;
  virtual CArchive& Load(CArchive& ar, int version) = 0;
  // The value as one readable line, for dumps and test messages.
  virtual std::string Decrire() const = 0;

  const char* Nom() const { return m_nom; }

 protected:
  // A count or dimension read from a record: not negative and, at `bytesEach`, within what is left.
  static int32_t LireTaille(CArchive& ar, size_t bytesEach);

 private:
  const char* m_nom = "";
};

template <class T>
class SimpleVar : public VarBase {
 public:
  explicit SimpleVar(T v = 0) : m_val(v) {}
  SimpleVar(Base* owner, const char* name, T v = 0) : VarBase(owner, name), m_val(v) {}
  int32_t Size() const override { return int32_t(sizeof(T)); }
  CArchive& Store(CArchive& ar, int) const override { return ar << m_val; }
  CArchive& Load(CArchive& ar, int) override { return ar >> m_val; }
  std::string Decrire() const override { return std::to_string(m_val); }
  virtual T Get() const { return m_val; }
  virtual void Set(T v) { m_val = v; }

 private:
  T m_val;
};

template <class T>
class Vecteur : public VarBase {
 public:
  Vecteur() = default;
  explicit Vecteur(std::vector<T> v) : m_v(std::move(v)) {}
  Vecteur(Base* owner, const char* name) : VarBase(owner, name) {}
  int32_t Size() const override { return int32_t(4 + m_v.size()); }
  CArchive& Store(CArchive& ar, int) const override {
    ar << int32_t(m_v.size());
    ar.Write(m_v.data(), m_v.size());
    return ar;
  }
  CArchive& Load(CArchive& ar, int) override {
    int32_t n = LireTaille(ar, 1);
    m_v.assign(size_t(n), T(0));
    ar.ReadExact(m_v.data(), m_v.size());
    return ar;
  }
  std::string Decrire() const override {
    std::string s = "[";
    for (size_t i = 0; i < m_v.size(); ++i) s += (i ? " " : "") + std::to_string(int(m_v[i]));
    return s + "]";
  }
  virtual T& At(int i) { return m_v[size_t(i)]; }
  virtual std::vector<T>& Get() { return m_v; }
  virtual T& AtVerifie(int i) {
    if (i < 0 || size_t(i) >= m_v.size()) throw std::out_of_range("Evt::Vecteur::AtVerifie");
    return m_v[size_t(i)];
  }
  virtual void Set(const std::vector<T>& v) { m_v = v; }
  virtual void Ajouter(T v) { m_v.push_back(v); }
  virtual void Vider() { m_v.clear(); }
  virtual int Count() const { return int(m_v.size()); }

 private:
  std::vector<T> m_v;
};

template <class T>
class VecteurDeVecteur : public VarBase {
 public:
  using Tableau = std::vector<std::vector<T>>;
  VecteurDeVecteur() = default;
  explicit VecteurDeVecteur(Tableau v) : m_v(std::move(v)) {}
  VecteurDeVecteur(Base* owner, const char* name) : VarBase(owner, name) {}
  int32_t Size() const override {
    size_t n = 4;
    for (auto& in : m_v) n += 4 + sizeof(T) * in.size();
    return int32_t(n);
  }
  CArchive& Store(CArchive& ar, int) const override {
    ar << int32_t(m_v.size());
    for (auto& in : m_v) {
      ar << int32_t(in.size());
      for (T v : in) ar << v;
    }
    return ar;
  }
  CArchive& Load(CArchive& ar, int) override {
    m_v.resize(size_t(LireTaille(ar, 4)));
    for (auto& in : m_v) {
      in.assign(size_t(LireTaille(ar, sizeof(T))), T(0));
      for (T& v : in) ar >> v;
    }
    return ar;
  }
  std::string Decrire() const override {
    std::string s = "[";
    for (size_t i = 0; i < m_v.size(); ++i) {
      s += i ? " [" : "[";
      for (size_t j = 0; j < m_v[i].size(); ++j) s += (j ? " " : "") + std::to_string(m_v[i][j]);
      s += "]";
    }
    return s + "]";
  }
  virtual std::vector<T>& At(int i) { return m_v[size_t(i)]; }
  virtual Tableau& Get() { return m_v; }
  virtual void Set(const Tableau& v) { m_v = v; }
  virtual int Count() const { return int(m_v.size()); }
  virtual void Resize(int n, const std::vector<T>& fill) { m_v.resize(size_t(std::max(n, 0)), fill); }

 private:
  Tableau m_v;
};

// A text: at version 0 in the framework's string form, from version 1 a u16 length and the bytes.
class String : public VarBase {
 public:
  // Longest text the version-1 form can carry; a longer one is stored cut to it.
  static constexpr size_t kLongueurMax = 0xFFFF;
  String() = default;
  explicit String(std::string s) : m_s(std::move(s)) {}
  String(Base* owner, const char* name) : VarBase(owner, name) {}
  int32_t Size() const override;
  CArchive& Store(CArchive& ar, int version) const override;
  CArchive& Load(CArchive& ar, int version) override;
  std::string Decrire() const override;
  virtual std::string Get() const { return m_s; }
  virtual void Set(std::string s) { m_s = std::move(s); }

 private:
  std::string m_s;
};

// A grid of bytes: first dimension, second dimension, then the cells in storage order.
template <class T>
class EvtMatrice : public VarBase {
 public:
  EvtMatrice() = default;
  EvtMatrice(Base* owner, const char* name) : VarBase(owner, name) {}
  int32_t Size() const override { return int32_t(8 + m_m.Nombre() * sizeof(T)); }
  CArchive& Store(CArchive& ar, int) const override {
    ar << m_m.GetDim1() << m_m.GetDim2();
    ar.Write(m_m.Donnees(), m_m.Nombre() * sizeof(T));
    return ar;
  }
  CArchive& Load(CArchive& ar, int) override {
    int32_t d1 = LireTaille(ar, 0), d2 = LireTaille(ar, 0);
    // The product is checked in 64 bits against what is left before the store is enlarged.
    uint64_t n = uint64_t(d1) * uint64_t(d2) * sizeof(T);
    if (n > INT32_MAX) archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
    ar.Need(n);
    m_m.Redimensionner(d1, d2);
    ar.ReadExact(m_m.Donnees(), size_t(n));
    return ar;
  }
  std::string Decrire() const override {
    static const char* const hex = "0123456789ABCDEF";
    std::string s = std::to_string(m_m.GetDim1()) + "x" + std::to_string(m_m.GetDim2()) + " [";
    for (size_t i = 0; i < m_m.Nombre(); ++i) {
      auto b = uint8_t(m_m.Donnees()[i]);
      if (i) s += ' ';
      s += hex[b >> 4];
      s += hex[b & 15];
    }
    return s + "]";
  }
  virtual Matrice<T>& Get() { return m_m; }

 private:
  Matrice<T> m_m;
};

// The short names of the event catalogue.
using U8 = SimpleVar<unsigned char>;
using I8 = SimpleVar<char>;
using U16 = SimpleVar<unsigned short>;
using I32 = SimpleVar<int>;
using VU8 = Vecteur<unsigned char>;
using VI8 = Vecteur<char>;
using VVU16 = VecteurDeVecteur<unsigned short>;
using Texte = String;
using Grille = EvtMatrice<char>;

}  // namespace Evt
