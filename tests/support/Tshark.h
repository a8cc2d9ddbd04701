#pragma once

#include <optional>
#include <string>

/// What tshark prints on standard output of a capture file read with these options, or nothing when tshark is not
/// installed. A test then skips with `tsharkMissing`. Fails the test when tshark does not end well.
std::optional<std::string> tshark(const std::string& file, const std::string& options);

inline constexpr const char* tsharkMissing = "tshark is not installed; tools/install-packages installs it";

/// Options that have tshark print, for each frame, what makes it a good sFlow datagram: VLAN, IP length, checksum
/// status (1 is good), sFlow version, agent (IPv4 or IPv6), sub_agent_id, sample count and, last, the expert notes.
inline constexpr const char* sflowDatagramFields =
    "-o ip.check_checksum:TRUE -T fields -E separator=, -e vlan.id -e ip.len -e ip.checksum.status"
    " -e sflow_245.version -e sflow_245.agent -e sflow_245.agent.v6 -e sflow_245.sub_agent_id"
    " -e sflow_245.numsamples -e _ws.expert";

/// Those fields of FAP 0's builders 0 to 3, 7 samples each, once agent 10.1.1.1 and then 2001:db8::1 were programmed:
/// builders 0 and 2 keep the IPv4 agent's headers, and no frame has an expert note.
inline constexpr const char* sflowDatagramsOfBothFamilies =
    "120,1400,1,5,10.1.1.1,,1,7,\n"
    "120,1412,1,5,,2001:db8::1,1,7,\n"
    "120,1484,1,5,10.1.1.1,,1,7,\n"
    "120,1496,1,5,,2001:db8::1,1,7,\n";
