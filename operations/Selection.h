#pragma once
// The user's choice on the selection page, as the install of the selection reads it: one entry per
// line of the check list, in display order. The page copies its list into this form so that the
// operation needs nothing of the toolkit's control.
#include <vector>

struct SelectionEntry {
  int item = 0;         // the entry's item data: the plug-in's index in the wizard's collection
  bool checked = false; // the plug-in is to be on the PC
};

using Selection = std::vector<SelectionEntry>;
