#pragma once

#include <functional>
#include <map>

#include "platform/statedb/Database.h"
#include "sim/View.h"

namespace Sim {

/// Reads and writes the switch by path, as a scenario does. A path leads to an entity of the database, to a child of a
/// directory there, or into a view. Each operation throws `Qel::ValueError` for a path or a value that does not fit.
class Inspector {
 public:
  explicit Inspector(Vantry::Database& database) : database_(database) {}

  Qel::Value read(const Pelto::String& path);
  void patch(const Pelto::String& path, const Qel::Value& change);
  /// Rejects an expectation that names something that cannot be there. It changes nothing.
  void checkExpectation(const Pelto::String& path, const Qel::Value& expected);
  /// `expected` with each key that it names written as a patch of the path reads it and `read` writes it, `0x29` as
  /// 41, so that it names what a patch of the same text writes. A child of a directory is read by its type now.
  Qel::Value keysAsRead(const Pelto::String& path, Qel::Value expected);

  /// Serves every path below `prefix`.
  void viewIs(const Pelto::String& prefix, Pelto::Ptr<View> view) { views_[prefix] = std::move(view); }
  /// Runs `refresh` before each read of `path`, for an entity that shows what a peer keeps in another form.
  void beforeReadIs(const Pelto::String& path, std::function<void()> refresh) {
    refreshers_[path] = std::move(refresh);
  }
  /// Gives `path` a rule of a peer that no single value can break: `check` throws `Qel::ValueError` when what a change
  /// of the path made breaks it.
  void patchCheckIs(const Pelto::String& path, std::function<void(const Qel::Value& change)> check) {
    checks_[path] = std::move(check);
  }
  /// Rejects the patch of `path` that was just applied if it broke the path's rule. A scenario's rehearsal on a spare
  /// switch asks after each patch, so that the file is refused before the real switch takes one; a test that builds
  /// such a switch on purpose does not ask.
  void checkPatch(const Pelto::String& path, const Qel::Value& change) const;

 private:
  struct Target {
    Pelto::Ptr<View> view;
    Pelto::Ptr<Qel::Entity> entity;
    /// What is left of the path: for the view, or the name of a child if the entity is a directory.
    Pelto::String rest;
  };

  Target resolve(const Pelto::String& path, int line);
  /// The known paths most like `path`, for a message.
  Pelto::String nearestPaths(const Pelto::String& path) const;

  Vantry::Database& database_;
  std::map<Pelto::String, Pelto::Ptr<View>> views_;
  std::map<Pelto::String, std::function<void()>> refreshers_;
  std::map<Pelto::String, std::function<void(const Qel::Value&)>> checks_;
};

}  // namespace Sim
