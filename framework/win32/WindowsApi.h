#pragma once
// The Windows headers for the Win32 back end. They define, as macros, names that the framework
// declares itself (fw::MessageBox, PropertySheet, IDCANCEL, LB_ERR, HELP_CONTEXT, the PSWIZB_
// flags, ...); those macros are dropped here, before any framework header is read, so that the
// framework's names stay its own. The framework's constants have the platform's values, so the
// back end uses them in their place; it calls the wide functions (MessageBoxW, PropertySheetW,
// SetWindowTextW) by their own names.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#undef MessageBox
#undef PropertySheet
#undef LoadLibrary
#undef LoadString
#undef WinHelp
#undef GetWindowText
#undef SetWindowText
#undef GetDlgItemText
#undef SetDlgItemText
#undef IDCANCEL
#undef LB_ERR
#undef HELP_CONTEXT
#undef PSWIZB_BACK
#undef PSWIZB_NEXT
#undef PSWIZB_FINISH
#undef PSWIZB_DISABLEDFINISH
