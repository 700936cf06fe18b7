#pragma once

class Initialize;
class ViewFactory;

// The store rows (pdv_ItemListRow ... pdv6_ItemListRow) and their open-state holder.
void registerPointsOfSaleViews(ViewFactory& factory, Initialize& app);
