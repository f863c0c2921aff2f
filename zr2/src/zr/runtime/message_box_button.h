#pragma once

namespace zr {

// An alert's answer; None when no button was chosen or no alert was shown.
enum class MessageBoxButton : int { None = 0, Ok = 1, Cancel = 2, Yes = 3, No = 4, Save = 5, NoSave = 6 };

} // namespace zr
