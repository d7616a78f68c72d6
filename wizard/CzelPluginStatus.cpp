/*
 * Wraps a progress window from template 109 that has no text line.
 */
#include "wizard/CzelPluginStatus.h"

CzelPluginStatus::CzelPluginStatus(zel::fw::Window* parent) : m_ctrlProgress(IDD, IDC_PROGRESS, 0, parent) {}

std::unique_ptr<ScanProgress> CzelPluginStatus::Create() {
  return std::make_unique<CzelPluginStatus>(zel::fw::kDesktop);
}
