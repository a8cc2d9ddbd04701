#include "platform/framework/Types.h"

namespace Pelto {

Node::~Node() = default;

}  // namespace Pelto
