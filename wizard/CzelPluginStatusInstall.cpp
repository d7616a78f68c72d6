/*
 * Wraps a progress window with a text line and forwards the bar's calls to it.
 */
#include "wizard/CzelPluginStatusInstall.h"

CzelPluginStatusInstall::CzelPluginStatusInstall(zel::fw::Window* parent)
    : m_ctrlProgress(IDD, IDC_PROGRESS, IDC_TEXT, parent) {
  m_ctrlProgress.CenterWindow();
}

std::unique_ptr<InstallProgress> CzelPluginStatusInstall::Create(zel::fw::Window* parent) {
  return std::make_unique<CzelPluginStatusInstall>(parent);
}

void CzelPluginStatusInstall::SetText(const std::wstring& text) {
  // The copy lets GetText return the line last shown.
  m_strText = text;
  m_ctrlProgress.SetText(m_strText);
}
