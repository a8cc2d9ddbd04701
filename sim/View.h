#pragma once

#include "platform/framework/Value.h"

namespace Sim {

/// What scenarios see below a path where no entity can stand, such as a chip's tables. `rest` is what follows that path
/// and its slash. Each operation throws `Qel::ValueError` for a path or a value that does not fit.
class View {
 public:
  virtual ~View() = default;

  virtual Qel::Value read(const Pelto::String& rest) = 0;
  virtual void patch(const Pelto::String& /*rest*/, const Qel::Value& change) {
    change.reject("this path can only be read");
  }
  /// Rejects an expectation that names something that cannot be there.
  virtual void checkExpectation(const Pelto::String& rest, const Qel::Value& /*expected*/) { read(rest); }
};

}  // namespace Sim
