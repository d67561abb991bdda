#pragma once
#include <vector>

namespace game::battle {

// A list numbered from 1, as the level's design numbers its monsters,
// ledges and panels. Entry 0 is never used; empty entries stay in place.
template <typename T>
class List {
public:
  T& operator[](int i) {
    if (i >= int(items_.size())) items_.resize(std::size_t(i) + 1);
    return items_[std::size_t(i)];
  }
  const T* find(int i) const { return i >= 1 && i < int(items_.size()) ? &items_[std::size_t(i)] : nullptr; }
  int size() const { return items_.empty() ? 0 : int(items_.size()) - 1; }  // highest index
  void clear() { items_.clear(); }

private:
  std::vector<T> items_;
};

}  // namespace game::battle
