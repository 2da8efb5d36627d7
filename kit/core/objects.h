// Objects of one kind, named by the numbers the program chooses.
#pragma once

#include <map>
#include <memory>

namespace kit::core {

template <typename Object>
class ObjectTable {
 public:
  // Stores an object under a number; an object already there is destroyed
  // first, so reusing a number releases its old object.
  Object& put(int number, std::unique_ptr<Object> object) {
    objects_.erase(number);
    return *(objects_[number] = std::move(object));
  }

  Object* find(int number) const {
    auto found = objects_.find(number);
    return found == objects_.end() ? nullptr : found->second.get();
  }

  void remove(int number) { objects_.erase(number); }

  // Destroys the objects in descending number order.
  void clear() {
    while (!objects_.empty()) objects_.erase(std::prev(objects_.end()));
  }

  template <typename Visit>
  void forEach(Visit visit) const {
    for (const auto& [number, object] : objects_) visit(number, *object);
  }

 private:
  std::map<int, std::unique_ptr<Object>> objects_;
};

}  // namespace kit::core
