#include "DuveMivo/common/DuveMivoCommonData.h"

namespace Hardware::Duve::Mivo {

DuveMivoCommonData::DuveMivoCommonData(Pelto::String name, Pelto::Ptr<Status> duveSystemStatus,
                                       Pelto::Ptr<const Bridging::HwCapabilities> hwCapabilities)
    : DuveCommonSmData(std::move(name)),
      duveSystemStatus_(std::move(duveSystemStatus)),
      hwCapabilities_(std::move(hwCapabilities)) {}

DuveMivoCommonData::~DuveMivoCommonData() = default;

}  // namespace Hardware::Duve::Mivo
