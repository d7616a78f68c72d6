#pragma once
// The string ids of the resource library (resources/<language>/strings.txt) that the operations and
// the wizard load, in one list. The dependency report's texts are the plug-in layer's own
// (plugin/DependencyReport.cpp).
#include <cstdint>

inline constexpr std::uint32_t IDS_EXPLANATION = 4012;  // the dependencies page's explanation
inline constexpr std::uint32_t IDS_WIZARD_TITLE = 4025; // the wizard's title, also the title of its boxes
inline constexpr std::uint32_t IDS_NO_PLUGINS_ON_HOST = 4026; // box: the host offers no plug-in
inline constexpr std::uint32_t IDS_SELECT_DESCRIPTION = 4027; // the selection page's explanation
inline constexpr std::uint32_t IDS_QUERY_CANCEL = 4032;       // box: cancel the installation? (Yes, No)
inline constexpr std::uint32_t IDS_SIGNON_NOT_VALID = 4033; // box: the host refused the sign-on (first half)
inline constexpr std::uint32_t IDS_SIGNON_AGAIN = 4034;     // box: the host refused the sign-on (second half)
inline constexpr std::uint32_t IDS_INSTALLING = 4062;       // progress: "Installing %s..."
inline constexpr std::uint32_t IDS_UNINSTALLING = 4063;     // progress: "Uninstalling %s..."
inline constexpr std::uint32_t IDS_NO_SPACE = 4064;         // box: not enough free disk space (Retry, Cancel)
inline constexpr std::uint32_t IDS_NOT_INSTALLED = 4065;    // box: the plug-in %s could not be installed
inline constexpr std::uint32_t IDS_UPGRADING = 4110;        // progress: "Upgrading %s..."
inline constexpr std::uint32_t IDS_NOT_UPDATED = 4111;      // upgrade completion: label, not updated
inline constexpr std::uint32_t IDS_UPDATED = 4112;          // upgrade completion: label, updated
inline constexpr std::uint32_t IDS_CANCELLED = 4118;        // completion page: the installation was cancelled
inline constexpr std::uint32_t IDS_UP_TO_DATE = 4120;       // upgrade completion: label, up to date
inline constexpr std::uint32_t IDS_NOT_REMOVED = 4121; // box: the plug-in %s could not be removed completely
inline constexpr std::uint32_t IDS_PROGRAM_FAILED = 4122; // box: %s installed, its program after it failed
