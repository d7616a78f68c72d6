// Saves pictures of the Win32 wizard's pages (templates 121, 112 and 120 filled from the language's
// own strings, as the Qt back end's pictures are), English left to right and Hebrew right to left,
// as BMP files win32-<template>-<language>.bmp into the directory ZEL_SCREENSHOT_DIR names;
// scripts/screenshots runs it under Wine and turns the files into PNGs beside the Qt back end's
// pictures. Skipped when the variable is unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/framework/SheetDemoPages.h"
#include "tests/framework/win32/Win32Driver.h"
#include "tests/framework/win32/Win32TestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;

// The window as the screen shows it, as a 24-bit bottom-up BMP. A copy of the screen, as Wine's
// WM_PRINT leaves the controls' contents out.
bool SaveWindow(HWND window, const std::string& path) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                             reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied || rows != height) return false;

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42; // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  info.biSizeImage = static_cast<DWORD>(pixels.size());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  return static_cast<bool>(out);
}

struct Language {
  const char* directory;
  bool rightToLeft;
  const char* suffix;
};

class Win32ScreenshotTest : public ::testing::TestWithParam<Language> {};

TEST_P(Win32ScreenshotTest, EveryPage) {
  const char* dir = std::getenv("ZEL_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "ZEL_SCREENSHOT_DIR names no directory";
  EnvGuard env{{"ZELINPLG_RESPONSES", std::nullopt}};
  FreshBackend backend;
  LoadedResources resources(GetParam().directory);
  DemoWizard wizard(GetParam().rightToLeft);
  std::vector<std::string> failed;
  std::vector<Win32Script::Action> steps;
  for (const std::string page : {"121", "112", "120"}) {
    const std::string path = std::string(dir) + "\\win32-" + page + "-" + GetParam().suffix + ".bmp";
    steps.push_back(OnSheet([path, &failed](HWND sheet) {
      RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      if (!SaveWindow(sheet, path)) failed.push_back(path);
    }));
    steps.push_back(PressButton(page == "120" ? "finish" : "next"));
  }
  Win32Script player(std::move(steps));
  EXPECT_EQ(wizard.sheet.DoModal(), ID_WIZFINISH);
  EXPECT_TRUE(player.Finished());
  EXPECT_TRUE(failed.empty()) << failed.front();
}

INSTANTIATE_TEST_SUITE_P(Languages, Win32ScreenshotTest,
                         ::testing::Values(Language{"MRI2924", false, "en"},
                                           Language{"MRI2961", true, "rtl-MRI2961"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(info.param.rightToLeft ? "RightToLeft" : "LeftToRight");
                         });

} // namespace
} // namespace zel::fw
