#pragma once
// The dependency catalogue: which parts of the client product a plug-in can depend on, how the
// tool finds out that each is installed (a subkey of Selectively_Installable_Components named by
// the row's registry name) and how it names a missing one in dependency.txt (a string of the
// resource library, or the registry name when the row has no string).
//
// Three tables:
//   feature rows      indexed by a Halden_Stratos value, 0 to 15;
//   feature numbers   100 to 119, used from Halden_Vantix_Lumen and as members of component 7;
//   component rows    indexed by a Halden_Vantix_Lumen value below 100, 0 to 28;
// and component 200, a client component outside the tables.
//
// A group row stands for its members, which are checked one by one in place of the row. Members
// of a component group are component values, except for component 7, whose members are feature
// numbers. A group that is itself a member (9 inside 8) is checked by its own registry name.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::plugin {

struct DependencyRow {
  std::uint32_t displayStringId; // 0: the registry name is shown
  const wchar_t* registryName;   // "" never matches a subkey
  std::span<const int> members;  // empty unless the row is a group
  bool IsGroup() const { return !members.empty(); }
};

inline constexpr int kMaxFeatureValue = 15;
inline constexpr int kFirstFeatureNumber = 100;
inline constexpr int kLastFeatureNumber = 119;
inline constexpr int kMaxComponentValue = 28;
inline constexpr int kFeatureGroupComponent = 7; // its members are feature numbers

// Component 200: its registry name (our choice: the client product names its components this
// way) and its display string, with the text shown when the resource library has none.
inline constexpr int kComponent200 = 200;
inline constexpr const wchar_t* kComponent200RegistryName = L"Vantix Component 200";
inline constexpr std::uint32_t kComponent200StringId = 4109;
inline constexpr const wchar_t* kComponent200FallbackText = L"Vantix Component 200";

// The row of a Halden_Stratos value, null outside 0 to 15.
const DependencyRow* FeatureRow(int value);
// The row of a feature number, null outside 100 to 119.
const DependencyRow* FeatureNumberRow(int number);
// The row of a component value, null outside 0 to 28.
const DependencyRow* ComponentRow(int value);

// A dependency list split at every "," (an empty item, and a text without a comma, are items
// too), each item read as its leading decimal integer (0 when it has none).
std::vector<int> SplitDependencyList(std::wstring_view list);

} // namespace zel::plugin
