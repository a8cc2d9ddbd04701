#include "host/Player.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include "host/Match.h"
#include "host/Yaml.h"
#include "sim/EventorView.h"

namespace Host {
namespace {

using Qel::Value;

/// Runs `action`, and gives `line` to an error that knows none of its own.
template <class Action>
void atLine(int line, Action action) {
  try {
    action();
  } catch (const Qel::ValueError& error) {
    throw Qel::ValueError(error.line() != 0 ? error.line() : line, error.what());
  } catch (const std::out_of_range& error) {
    throw Qel::ValueError(line, error.what());
  }
}

void apply(Sim::Switch& sw, const Scenario::Patch& patch) {
  for (const auto& change : patch.changes) {
    atLine(change.second.line, [&] { sw.inspector().patch(change.first, change.second); });
  }
}

struct Rehearsal {
  Sim::Switch& sw;

  // A patch must also keep the rules of its path that no single value can break; the real switch need not ask again.
  void operator()(const Scenario::Patch& step) const {
    for (const auto& change : step.changes) {
      atLine(change.second.line, [&] {
        sw.inspector().patch(change.first, change.second);
        sw.inspector().checkPatch(change.first, change.second);
      });
    }
    sw.loop().settle();
  }
  void operator()(const Scenario::Restart& step) const { (*this)(step.whileDown); }
  void operator()(const Scenario::Show& step) const {
    atLine(step.line, [&] { sw.inspector().read(step.path); });
  }
  void operator()(const Scenario::Expect& step) const {
    for (const auto& entry : step.expected) {
      atLine(entry.second.line, [&] { sw.inspector().checkExpectation(entry.first, entry.second); });
    }
  }
  void operator()(const Scenario::Wait&) const {}
  void operator()(const Scenario::Command&) const {}
};

/// Far above any scenario that a person writes; a file without end, such as a device, is refused when it reaches it.
constexpr std::size_t maxFileSize = 4 << 20;

Pelto::String readFile(const Pelto::String& file) {
  std::error_code ignored;
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file, ignored)) {
    throw Qel::ValueError(1, "cannot read this file");
  }
  Pelto::String text(maxFileSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    throw Qel::ValueError(1, "cannot read this file");
  }
  if (in.gcount() > static_cast<std::streamsize>(maxFileSize)) {
    throw Qel::ValueError(1,
                          Qel::format("a scenario holds at most {} MiB, and this file is larger", maxFileSize >> 20));
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

/// Says so when the stream failed, and answers whether it is good.
bool good(const std::ostream& stream, const Pelto::String& file, std::ostream& errors) {
  if (!stream) {
    errors << file << ": cannot write this file" << std::endl;
  }
  return bool(stream);
}

/// Writes `bytes` to the capture and says so when that fails. A FIFO whose reader has gone fails the write instead of
/// ending the program with SIGPIPE, so that it is refused as any other place that fails later; standard output keeps
/// the signal, as a pipe to `head` expects. A capture that failed is closed here, for its buffer would be written
/// again, with the signal back, when the stream closes.
bool writeCapture(std::ofstream& capture, const Pelto::String& bytes, const Pelto::String& file, std::ostream& errors) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const bool written = good(capture << bytes << std::flush, file, errors);
  if (!written) {
    capture.close();
  }
  std::signal(SIGPIPE, previous);
  return written;
}

/// A command's type and text, as a command line shows it.
Pelto::String asWritten(const Scenario::Command& command) {
  return command.type + (command.text.empty() ? "" : " ") + command.text;
}

}  // namespace

void Player::start(const Scenario::Patch& state) {
  apply(sw_, state);
  sw_.loop().settle();
  sw_.startAgent(options_.agentType);
  sw_.loop().settle();
}

void Player::play(const Scenario::Step& step) {
  std::visit([this](const auto& alternative) { perform(alternative); }, step);
  sw_.loop().settle();
}

void Player::perform(const Scenario::Patch& step) { apply(sw_, step); }

void Player::perform(const Scenario::Wait& step) { sw_.loop().advance(step.duration); }

void Player::perform(const Scenario::Restart& step) {
  sw_.killAgent();
  start(step.whileDown);
}

void Player::perform(const Scenario::Command& step) {
  Pelto::String answer;
  atLine(step.typeLine, [&] { answer = sw_.command(step.type, step.text); });
  if (step.answer) {
    if (const auto mismatch = findAnswerMismatch(asWritten(step), *step.answer, answer)) {
      throw ExpectationFailed(step.line, *mismatch);
    }
    return;
  }
  if (options_.json) {
    out_ << Value::map({{"answer", Value::text(answer)}}).stringValue() << std::endl;
    return;
  }
  out_ << "---\ncommand: " << toYamlScalar(asWritten(step)) << "\nanswer: " << toYamlBlock(answer) << std::flush;
}

void Player::perform(const Scenario::Show& step) {
  const Value value = sw_.inspector().read(step.path);
  if (options_.json) {
    out_ << Value::map({{"path", Value::text(step.path)}, {"value", value}}).stringValue() << std::endl;
  } else {
    out_ << "---\n" << toYaml(Value::map({{step.path, value}})) << std::endl;
  }
}

void Player::perform(const Scenario::Expect& step) {
  for (const auto& [path, written] : step.expected) {
    // A key is read as a patch reads it: `0x29` names the entry 41.
    Value expected;
    atLine(written.line, [&] { expected = sw_.inspector().keysAsRead(path, written); });
    // At the line of the value that differs, which may lie far below its path.
    if (const auto mismatch = findMismatch(Qel::excerpt(path), expected, sw_.inspector().read(path))) {
      throw ExpectationFailed(mismatch->line() != 0 ? mismatch->line() : expected.line, mismatch->what());
    }
  }
}

void check(const Scenario& scenario) {
  Sim::Switch spare(scenario.hardware);
  const Rehearsal rehearse{spare};
  rehearse(scenario.state);
  for (const Scenario::Step& step : scenario.steps) {
    std::visit(rehearse, step);
  }
}

ExitStatus runScenarioFile(const Pelto::String& file, const PlayOptions& options, std::ostream& out,
                           std::ostream& errors) {
  try {
    const Scenario scenario = Scenario::parse(parseYaml(readFile(file)));
    atLine(1, [&] { check(scenario); });
    std::ofstream capture;
    if (!options.pcap.empty()) {
      // The header goes at once, so that a place that takes no byte, such as a full device, is refused before the
      // first step as one that cannot be opened is.
      capture.open(options.pcap, std::ios::binary);
      if (!writeCapture(capture, Sim::pcapHeader(), options.pcap, errors)) {
        return exitBadInput;
      }
    }
    Sim::Switch sw(scenario.hardware);
    // Also when a step fails: the capture then shows the chips as that step found them.
    const auto writeFrames = [&] {
      if (!capture.is_open()) {
        return true;
      }
      const std::vector<Sim::PcapRecord> records = Sim::eventorRecords(sw);
      if (records.empty()) {
        errors << options.pcap << ": no Eventor engine is programmed to send a datagram: the capture holds no frames"
               << std::endl;
      }
      return writeCapture(capture, Sim::pcapRecords(records), options.pcap, errors);
    };
    Player player(sw, out, options);
    try {
      player.start(scenario.state);
      for (const Scenario::Step& step : scenario.steps) {
        player.play(step);
      }
    } catch (const Qel::ValueError&) {
      writeFrames();
      throw;
    }
    return writeFrames() ? exitSuccess : exitBadInput;
  } catch (const Qel::ValueError& error) {
    errors << file << ':' << error.line() << ": " << error.what() << std::endl;
    return dynamic_cast<const ExpectationFailed*>(&error) ? exitExpectationFailed : exitBadInput;
  }
}

}  // namespace Host
