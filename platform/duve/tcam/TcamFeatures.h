#pragma once

#include "platform/entities/VazaVivo.h"

namespace VazaVivo {

/// The feature that a database serves, by the name that messages give it; the database's own name when it has none.
Pelto::String vazaVivoDbToNoxTcamFeature(Database database);

}  // namespace VazaVivo
