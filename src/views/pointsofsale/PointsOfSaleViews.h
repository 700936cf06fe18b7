#pragma once

class Initialize;
class ViewFactory;

// The store rows (pdv_ItemListRow ... pdv6_ItemListRow), their open-state holder and
// the store page (pdv_item).
void registerPointsOfSaleViews(ViewFactory& factory, Initialize& app);
