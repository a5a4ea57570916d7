/*
 * Nothing is held back here; the mask bytes are just zeroed.
 */
#include "platform/stopsignals.h"

namespace platform {

StopSignalsHeldBack::StopSignalsHeldBack() : before{} {}

StopSignalsHeldBack::~StopSignalsHeldBack() = default;

}  // namespace platform
