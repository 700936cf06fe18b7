/*
 * Loads one configured icon into the holder's inner box, and does nothing without a path, a loader
 * or that box.
 */
#include "views/pointsofsale/PdvOpenState.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "views/itemlists/ListStyle.h"

PdvOpenState::PdvOpenState(Initialize& app) : app_(app) {}

void PdvOpenState::onFirstShown()
{
    Node::onFirstShown();
    if (started_)
        return;
    // Set before the checks below, so a first showing that finds nothing to load is not tried
    // again.
    started_ = true;
    const Conf* conf = app_.get<Conf>();
    Loaders* loaders = app_.get<Loaders>();
    const QString path = conf ? conf->Params.str(QStringLiteral("pdv_open_state_one_icon")) : QString();
    const NodePtr box = child(QStringLiteral("iconCont1"));
    if (path.isEmpty() || !loaders || !box)
        return;
    loaders->loadImage(ListStyle::serverUrl(app_, path), 0.5, box, box->width(), box->height());
}
