#pragma once
// Reading a dialog resource (DIALOGEX, as a Windows resource library holds it) into a template.
#include <cstdint>
#include <vector>

#include "framework/DialogTemplate.h"

namespace zel::fw::detail {

// The dialog `id` from the bytes of its resource; false when they are no DIALOGEX template or end
// too early, or a control is of a class no control kind is written as (DialogStyles.h).
bool ParseDialogResource(const std::vector<std::uint8_t>& bytes, std::uint32_t id, DialogTemplate& dialog);

} // namespace zel::fw::detail
