#include "wizard/CzelPluginStatus.h"

CzelPluginStatus::CzelPluginStatus(zel::fw::Window* parent)
    : m_ctrlProgress(IDD, IDC_PROGRESS, 0, parent) {}
