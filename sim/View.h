#pragma once

#include "platform/framework/Value.h"

namespace Sim {

/// Refuses `vacuous`, a `{}` of an expectation that every value would match (`Qel::findVacuous`), if there is one.
inline void refuseVacuous(const Qel::Value* vacuous) {
  if (vacuous) {
    vacuous->reject(
        "{} here matches every value, so it checks nothing: write null for nothing there, or name the entries or "
        "values that must be there");
  }
}

/// What scenarios see below a path where no entity can stand, such as a chip's tables. `rest` is what follows that path
/// and its slash. Each operation throws `Qel::ValueError` for a path or a value that does not fit.
class View {
 public:
  virtual ~View() = default;

  virtual Qel::Value read(const Pelto::String& rest) = 0;
  virtual void patch(const Pelto::String& /*rest*/, const Qel::Value& change) {
    change.reject("this path can only be read");
  }
  /// Rejects an expectation that names something that cannot be there, or that matches everything.
  virtual void checkExpectation(const Pelto::String& rest, const Qel::Value& expected) {
    read(rest);
    refuseVacuous(Qel::isEmptyMap(expected) ? &expected : nullptr);
  }
  /// `expected` with each key that it names written as a patch reads it and `read` writes it (`Qel::keysAsRead`).
  virtual Qel::Value keysAsRead(const Pelto::String& rest, Qel::Value expected) = 0;
};

}  // namespace Sim
