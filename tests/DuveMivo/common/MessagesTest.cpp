#include "DuveMivo/common/Messages.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

TEST(Messages, ReachSyslogAndTcamOnesAreLimitedByTheirLeadingArguments) {
  TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1}]");
  sw.startAgent("");

  Qel::log(TAPAGG_TIMESTAMP_FEATURE_OVERRIDE, "MPLS pop", Vorin::IntfId("Ethernet1"));
  Qel::log(DATAPLANE_TRUNCATION_RESOURCE_FULL, "g", 3);
  Qel::log(TCAM_FEATURE_NOT_SUPPORTED, "gre", "Linecard1", "a", "b");
  Qel::log(TCAM_FEATURE_NOT_SUPPORTED, "gre", "Linecard1", "dropped", "b");
  Qel::log(TCAM_FEATURE_NOT_SUPPORTED, "gre", "Linecard2", "c", "d");
  sw.wait(15);
  Qel::log(TCAM_FEATURE_NOT_SUPPORTED, "gre", "Linecard1", "e", "f");

  sw.expect(R"(
    sim/syslog:
      message:
        - name: TAPAGG_TIMESTAMP_FEATURE_OVERRIDE
          severity: 4
          text: '"MPLS pop" feature disabled on Ethernet1 due to shared resources with timestamping.'
        - text: Hardware resources are insufficient to enable truncation for group g on Fap 3
        - text: The gre feature is not supported in the TCAM profile programmed on Linecard1. a b
        - text: The gre feature is not supported in the TCAM profile programmed on Linecard2. c d
        - text: The gre feature is not supported in the TCAM profile programmed on Linecard1. e f
  )");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
