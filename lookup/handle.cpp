// The public Handle: the database of the moment, replaced whole.
#include <stdexcept>
#include <utility>

#include "pevro/pevro.h"

namespace pevro {

Handle::Handle(const std::filesystem::path& path) : current_(Database::open(path)) {}

Handle::Handle(std::shared_ptr<const Database> database) : current_(std::move(database)) {
  if (!current_) throw std::invalid_argument("pevro::Handle: no database");
}

std::shared_ptr<const Database> Handle::get() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool Handle::reload(const std::filesystem::path& path, std::string* why) {
  // The new file is read with no lock held: lookups and get() go on
  // meanwhile, from the old database.
  std::shared_ptr<const Database> fresh;
  try {
    fresh = Database::open(path);
  } catch (const Error& error) {
    if (why) *why = error.what();
    return false;
  }
  if (!fresh->info().clean) {
    if (why) *why = fresh->info().problem;
    return false;
  }
  std::shared_ptr<const Database> old;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    old = std::exchange(current_, std::move(fresh));
  }
  // The old database goes when its last holder lets it go: here, outside
  // the lock, when nobody else holds it.
  return true;
}

}  // namespace pevro
