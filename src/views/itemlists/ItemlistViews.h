#pragma once

class Initialize;
class ViewFactory;

// Registers the item-list views by the class names the server and presets give:
// the item rows (news_ItemListRow, promorow_ItemListRow), the category headers
// (CategoryRow, CategoryRow_centered), the sub-category row (ChildRow) and the list
// icon clips their templates hold.
void registerItemlistViews(ViewFactory& factory, Initialize& app);
