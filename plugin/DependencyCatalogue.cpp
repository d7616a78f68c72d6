#include "plugin/DependencyCatalogue.h"

#include <array>

#include "platform/Text.h"

namespace zel::plugin {
namespace {

constexpr std::array<DependencyRow, kMaxFeatureValue + 1> kFeatureRows{{
    {0, L"Nothing", {}},
    {4072, L"Halden Stratos", {}},
    {4073, L"Halden Stratos Feature 01", {}},
    {4074, L"Halden Stratos Feature 02", {}},
    {4075, L"Halden Stratos Feature 03", {}},
    {4076, L"Halden Stratos Feature 04", {}},
    {4077, L"Halden Stratos Feature 05", {}},
    {4078, L"Halden Stratos Feature 06", {}},
    {4079, L"Halden Stratos Feature 07", {}},
    {4082, L"Halden Stratos Feature 12", {}},
    {0, L"Halden Stratos Feature 08", {}},
    {4080, L"Halden Stratos Feature 09", {}},
    {0, L"Halden Stratos Feature 10", {}},
    {4083, L"", {}},
    {4081, L"Halden Stratos Feature 11", {}},
    {4089, L"Halden Stratos Feature 19", {}},
}};

constexpr int kFeatureGroup113[] = {114, 115, 116};

constexpr std::array<DependencyRow, kLastFeatureNumber - kFirstFeatureNumber + 1> kFeatureNumbers{{
    {4072, L"Halden Stratos", {}},            // 100
    {4073, L"Halden Stratos Feature 01", {}}, // 101
    {4074, L"Halden Stratos Feature 02", {}},
    {4075, L"Halden Stratos Feature 03", {}},
    {4076, L"Halden Stratos Feature 04", {}},
    {4077, L"Halden Stratos Feature 05", {}}, // 105
    {4078, L"Halden Stratos Feature 06", {}},
    {4079, L"Halden Stratos Feature 07", {}},
    {0, L"Halden Stratos Feature 08", {}},
    {4080, L"Halden Stratos Feature 09", {}},
    {0, L"Halden Stratos Feature 10", {}}, // 110
    {4081, L"Halden Stratos Feature 11", {}},
    {4082, L"Halden Stratos Feature 12", {}},
    {4083, L"", kFeatureGroup113}, // 113
    {4084, L"Halden Stratos Feature 14", {}},
    {4085, L"Halden Stratos Feature 15", {}}, // 115
    {4086, L"Halden Stratos Feature 16", {}},
    {4087, L"Halden Stratos Feature 17", {}},
    {4088, L"Halden Stratos Feature 18", {}},
    {4089, L"Halden Stratos Feature 19", {}}, // 119
}};

constexpr int kComponentGroup2[] = {3, 4};
constexpr int kComponentGroup7[] = {101, 102, 103, 104, 105, 106, 107, 109,
                                    111, 112, 114, 115, 116, 117, 118, 119};
constexpr int kComponentGroup8[] = {9, 10, 11, 12, 13, 14, 28};
constexpr int kComponentGroup9[] = {10, 11};
constexpr int kComponentGroup18[] = {19, 20};
constexpr int kComponentGroup22[] = {23, 26};

constexpr std::array<DependencyRow, kMaxComponentValue + 1> kComponentRows{{
    {0, L"Nothing", {}}, // 0
    {4066, L"Vantix Component 01", {}},
    {4067, L"", kComponentGroup2},
    {4068, L"Vantix Component 03", {}},
    {4069, L"Vantix Component 04", {}},
    {0, L"Vantix Component 05", {}}, // 5
    {4070, L"Vantix Component 06", {}},
    {4071, L"", kComponentGroup7},
    {4090, L"", kComponentGroup8},
    // A group, and also a member of 8: as a member it is checked by this name, that of 10.
    {4091, L"Vantix Component 10", kComponentGroup9},
    {4092, L"Vantix Component 10", {}}, // 10
    {4093, L"Vantix Component 11", {}},
    {4094, L"Vantix Component 12", {}},
    {4095, L"Vantix Component 13", {}},
    {4096, L"Vantix Component 14", {}},
    {4097, L"Vantix Component 15", {}}, // 15
    {4098, L"Vantix Component 16", {}},
    {4099, L"Vantix Component 17", {}},
    {4100, L"", kComponentGroup18},
    {4101, L"Vantix Component 19", {}},
    {4102, L"Vantix Component 20", {}}, // 20
    {4103, L"Vantix Component 21", {}},
    {4104, L"", kComponentGroup22},
    {4105, L"Vantix Component 23", {}},
    {4106, L"Vantix Component 24", {}},
    {0, L"Vantix Component 25", {}},    // 25
    {4107, L"Vantix Component 16", {}}, // the subkey of 16 under another name
    {0, L"", {}},                       // never found
    {4108, L"Vantix Component 28", {}},
}};

} // namespace

const DependencyRow* FeatureRow(int value) {
  if (value < 0 || value > kMaxFeatureValue) return nullptr;
  return &kFeatureRows[static_cast<std::size_t>(value)];
}

const DependencyRow* FeatureNumberRow(int number) {
  if (number < kFirstFeatureNumber || number > kLastFeatureNumber) return nullptr;
  return &kFeatureNumbers[static_cast<std::size_t>(number - kFirstFeatureNumber)];
}

const DependencyRow* ComponentRow(int value) {
  if (value < 0 || value > kMaxComponentValue) return nullptr;
  return &kComponentRows[static_cast<std::size_t>(value)];
}

std::vector<int> SplitDependencyList(std::wstring_view list) {
  std::vector<int> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(L',', start);
    values.push_back(zel::text::ToInt(list.substr(start, comma - start)));
    if (comma == std::wstring_view::npos) break;
    start = comma + 1;
  }
  return values;
}

} // namespace zel::plugin
