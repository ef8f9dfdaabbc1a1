#pragma once
// A two-dimensional grid of elements: the crossword keeps its solution, answer, word numbers and
// colours in it, and the tracking stores crossword grids with it. Element (i, j) is cells[i * d2 + j]
// (the second index runs fastest). Resizing keeps the storage when it is large enough, so a grid
// that shrinks and grows again does not allocate.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

template <class T>
class Matrice {
 public:
  Matrice(int32_t d1 = 1, int32_t d2 = 1) { Redimensionner(d1, d2); }
  virtual ~Matrice() = default;
  Matrice(const Matrice& o) { *this = o; }
  Matrice& operator=(const Matrice& o) {
    if (this == &o) return *this;
    Redimensionner(o.m_d1, o.m_d2);
    std::copy(o.m_cells.get(), o.m_cells.get() + Nombre(), m_cells.get());
    return *this;
  }

  // No range check, as the crossword code expects; callers stay inside the dimensions.
  T& operator()(int32_t i, int32_t j) { return m_cells[size_t(i) * size_t(m_d2) + size_t(j)]; }
  const T& operator()(int32_t i, int32_t j) const { return m_cells[size_t(i) * size_t(m_d2) + size_t(j)]; }

  int32_t GetDim1() const { return m_d1; }
  int32_t GetDim2() const { return m_d2; }
  int32_t GetCapacite() const { return m_capacite; }
  // Cells in use (d1 x d2).
  size_t Nombre() const { return size_t(m_d1) * size_t(m_d2); }
  T* Donnees() { return m_cells.get(); }
  const T* Donnees() const { return m_cells.get(); }

  // Negative dimensions count as 0. New storage starts with value-initialised elements (a char
  // grid is zero), so a cell that was never set is never written as leftover memory.
  void Redimensionner(int32_t d1, int32_t d2) {
    m_d1 = std::max<int32_t>(d1, 0);
    m_d2 = std::max<int32_t>(d2, 0);
    size_t n = std::max<size_t>(Nombre(), 1);
    if (n > size_t(INT32_MAX)) throw std::length_error("Matrice: too many cells");
    if (!m_cells || size_t(m_capacite) < n) {
      m_cells = std::make_unique<T[]>(n);
      m_capacite = int32_t(n);
    }
  }

 private:
  std::unique_ptr<T[]> m_cells;
  int32_t m_d1 = 0;
  int32_t m_d2 = 0;
  int32_t m_capacite = 0;
};
