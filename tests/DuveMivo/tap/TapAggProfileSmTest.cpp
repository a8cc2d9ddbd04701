#include "tests/support/Fixtures.h"

namespace {

TEST(TapAggProfileSm, EachEditOfTheCommandLineChoosesTheProfileOfEverySlot) {
  const struct {
    const char* cliConfig;
    const char* systemProfile;
    const char* expected;
  } steps[] = {
      {"{mode: 1}", "null", "{Linecard1: tap-aggregation-default, Linecard2: tap-aggregation-default}"},
      {"{}", "tap-aggregation-extended", "{Linecard1: tap-aggregation-extended}"},
      {"{}", "routing", "{Linecard1: tap-aggregation-default}"},
      {"{tcamProfile: mine, sliceProfileConfig: {Linecard1: other}}", "routing", "{Linecard1: mine, Linecard2: mine}"},
      {"{mode: 2}", "routing", "{Linecard1: other, Linecard2: null}"},
      {"{sliceProfileConfig: {Linecard2: ''}}", "tap-aggregation-extended", "{Linecard2: tap-aggregation-extended}"},
      {"{mode: 3}", "null", "null"},
      {"{mode: 1}", "null", "{Linecard2: mine}"},
      {"{mode: 0}", "null", "null"},
  };
  TestSwitch sw(R"([{name: Fap0, chip: BCM88690_B0, ports: Ethernet1},
                    {name: Fap1, chip: BCM88690_B0, ports: Ethernet2, slot: Linecard2}])");
  sw.start("{hardware/tcam/profiles/input/tapagg: {sliceProfileConfig: {Linecard9: left-over}}}");
  sw.expect("{hardware/tcam/profiles/input/tapagg: {sliceProfileConfig: null}}");
  for (const auto& step : steps) {
    SCOPED_TRACE(step.cliConfig);
    sw.patch(Qel::format(
        "{{tapagg/cliconfig: {}, hardware/tcam/profiles/input/cli: {{sliceProfileConfig: {{global: {}}}}}}}",
        step.cliConfig, step.systemProfile));
    sw.expect(Qel::format("{{hardware/tcam/profiles/input/tapagg: {{sliceProfileConfig: {}}}}}", step.expected));
  }
}

}  // namespace
