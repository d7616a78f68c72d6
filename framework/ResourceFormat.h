#pragma once
// The binary layout of a resource library (ZELINRES.DLL and the name libraries of plug-ins) as
// this build reads it. A library exports one C function, kZelResourceEntryPoint, that returns a
// ZelResourceTable. The generator in resources/ writes such tables from text sources; the reader
// is fw::resources. The layout is plain C so that a library built by any compiler can supply it.
#include <cstdint>

// How a library makes its entry point visible to the loader.
#if defined(_WIN32)
#define ZEL_RESOURCE_EXPORT __declspec(dllexport)
#else
#define ZEL_RESOURCE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Raised whenever a field is added or changes meaning; a reader ignores tables of other versions.
inline constexpr std::uint32_t kZelResourceFormatVersion = 1;
inline constexpr const char* kZelResourceEntryPoint = "ZelGetResources";

// Control kinds and flags, as numbers that never change once given out.
enum ZelControlKind : std::uint32_t {
  kZelLabel = 1,     // static text
  kZelEdit = 2,      // edit control
  kZelProgress = 3,  // progress bar
  kZelListBox = 4,   // list box
  kZelCheckList = 5, // check-list box
  kZelButton = 6,    // push button
  kZelGroup = 7,     // group box
};
enum ZelControlFlag : std::uint32_t {
  kZelReadOnly = 0x1,
  kZelMultiLine = 0x2,
  kZelVScroll = 0x4,
  kZelHScroll = 0x8,
  kZelSorted = 0x10,   // list entries are kept sorted instead of in the order added
  kZelPassword = 0x20, // an edit control whose text is shown masked
};
// The id of a control that the code never addresses (a fixed label).
inline constexpr std::uint32_t kZelNoControlId = 0xFFFFFFFFu;

struct ZelResourceString {
  std::uint32_t id;
  const char* text; // UTF-8, NUL-terminated
};

// Positions and sizes are in dialog units (a quarter of the average character width, an eighth
// of the character height), as dialog templates measure them.
struct ZelResourceControl {
  std::uint32_t id;
  std::uint32_t kind;  // ZelControlKind
  std::uint32_t flags; // ZelControlFlag bits
  std::int32_t x, y, width, height;
  const char* text; // UTF-8; the initial text or label
};

struct ZelResourceDialog {
  std::uint32_t id;
  std::int32_t width, height;
  const char* title; // UTF-8
  std::uint32_t controlCount;
  const ZelResourceControl* controls;
};

struct ZelResourceTable {
  std::uint32_t version; // kZelResourceFormatVersion
  std::uint32_t stringCount;
  const ZelResourceString* strings; // sorted by id
  std::uint32_t dialogCount;
  const ZelResourceDialog* dialogs; // sorted by id
};

typedef const ZelResourceTable* (*ZelGetResourcesFn)(void);

} // extern "C"
