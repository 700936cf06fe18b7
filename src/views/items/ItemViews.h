#pragma once

class Initialize;
class ViewFactory;

// Registers the item pages and the parts they stack (news_item, item_block_header,
// item_header_row, extrafield_row, attachment_row) with the view factory.
void registerItemViews(ViewFactory& factory, Initialize& app);
