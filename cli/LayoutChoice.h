// --layout: which layouts of a drawing the command draws, and the names of
// the files they go to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DrawingDatabase;

// "" chooses nothing (model space as read); "all" every layout in tab order,
// model space first (model space alone when the drawing has no layouts);
// any other text the layout of that name (case-insensitive). False with a
// message listing the layouts when no layout has that name.
bool ChooseLayouts(const DrawingDatabase& drawing, const std::string& wanted, std::vector<int32_t>& chosen,
                   std::string& message);

// The layout's name as UTF-8.
std::string LayoutNameText(const std::wstring& name);

// OUT.png with the layout's name: OUT-NAME.png, the name made safe for a
// file name (characters other than letters, digits, '-', '_', '.', ' ' and
// non-ASCII ones become '_'; an empty or dotted name becomes "layout").
std::string LayoutOutputPath(const std::string& output, const std::wstring& layoutName);
