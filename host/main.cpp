/*
 * Command-line entry point that plays a scenario against an agent from a shared library. It parses
 * the options, applies the trace settings, loads the plug-in so that its types are registered, and
 * checks that the agent type exists before it hands over to `runScenarioFile`, whose status
 * becomes the exit status.
 */
#include <CLI/CLI.hpp>
#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "host/Player.h"
#include "platform/framework/Trace.h"

namespace {

// Goes by the running executable, not the working directory: `/x/bin/duve-host` gives
// `/x/lib/libDuveMivoAgent.so`.
std::filesystem::path installedPlugin() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / "libDuveMivoAgent.so";
}

int refuse(const std::string& reason) {
  std::cerr << "duve-host: " << reason << '\n';
  return Host::exitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string plugin = installedPlugin();
  std::vector<std::string> traces;
  Host::PlayOptions options;

  CLI::App app("Runs the DuveMivoAgent plug-in on a simulated switch.", "duve-host");
  app.require_subcommand(1);
  CLI::App* run = app.add_subcommand("run", "Build the switch, start the agent and play a scenario");
  run->add_option("FILE", file, "The scenario")->required();
  run->add_flag("--json", options.json, "Print one line of JSON for each show and command");
  // Without `allow_extra_args(false)`, an option that fills a vector would also swallow the FILE
  // after it.
  run->add_option("--trace", traces, "Trace to standard error, e.g. 'DuveMivo/0-5' or 'TapAgg*/*'")
      ->type_name("FACILITY/LEVELS")
      ->allow_extra_args(false);
  run->add_option(
         "--pcap", options.pcap,
         "After the last step, write the datagrams that the Eventor engines are programmed to send as a capture file")
      ->type_name("OUT");
  run->add_option("--plugin", plugin, "The plug-in library")->capture_default_str();
  run->add_option("--agent", options.agentType, "The type of the agent in it")->capture_default_str();
  // Else a word that is no subcommand would only be told that a subcommand is required.
  if (argc > 1 && argv[1][0] != '-' && !run->check_name(argv[1])) {
    return refuse("there is no subcommand '" + Qel::excerpt(argv[1]) + "'; the one subcommand is 'run'");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // `exit` prints the help or the error. It returns 0 for a request for help, and the library's
    // other codes all become `exitBadInput`.
    return app.exit(error) == 0 ? Host::exitSuccess : Host::exitBadInput;
  }

  // Standard output carries what the steps print.
  if (run->count("--pcap") != 0 && (options.pcap.empty() || options.pcap == "-")) {
    // An empty name must be refused here, because further on it would mean that no capture is
    // wanted.
    return refuse("--pcap takes the name of a file to write, not '" + Qel::excerpt(options.pcap) + "'");
  }
  for (const std::string& trace : traces) {
    if (!Qel::traceSettingIs(trace)) {
      return refuse("--trace takes FACILITY/LEVELS, not '" + Qel::excerpt(trace) + "'");
    }
  }
  // Never unloaded: the types that it registers are used until the process ends.
  if (!dlopen(std::filesystem::absolute(plugin).c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    // The path was made absolute because `dlopen` looks up a bare file name in the library search
    // path, not in the current directory.
    return refuse(dlerror());
  }
  const Qel::Type* agentType = Qel::Type::find(options.agentType);
  // The instance made here only proves that the type is an agent, and is not kept.
  if (!agentType || !std::dynamic_pointer_cast<AgentBase::CAgent>(agentType->create())) {
    return refuse(plugin + " defines no agent " + options.agentType);
  }
  return Host::runScenarioFile(file, options, std::cout, std::cerr);
}
