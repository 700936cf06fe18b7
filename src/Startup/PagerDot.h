#pragma once

#include "display/Node.h"

#include <QString>

// A pager dot a body makes by name ("PagerElement") for pages it lays side by side: two
// states (1 another page shows, 2 its page shows) whose pictures, paths under the
// server base URL, the creator gives before the dot is first shown. The dot is also a
// TwoStateView, which switches the states.
class PagerDot {
public:
    virtual ~PagerDot() = default;
    virtual void setPagerImages(const QString& inactive, const QString& active) = 0;

    static PagerDot* of(Node* view) { return dynamic_cast<PagerDot*>(view); }
};
