#pragma once

#include "display/Node.h"

#include <functional>

// A view of two states (favourite marks, menu toggles, the logged-in flag): state 1
// means off, state 2 on. Its two children are the states' holders; only the current
// one is visible, and both keep counting for the view's size. Each state's icon loads
// through the loader its owner sets, the first time that state is current once the
// view has been shown.
class TwoStateView : public Node {
public:
    // Called once per state with the state (1 or 2) and its holder.
    using Loader = std::function<void(int state, const NodePtr& holder)>;

    explicit TwoStateView(QString name = {}) : Node(std::move(name)) {}
    static std::shared_ptr<TwoStateView> create(const QString& name = {})
    {
        return std::make_shared<TwoStateView>(name);
    }
    QString kind() const override { return QStringLiteral("TwoStateView"); }

    int state() const { return state_; }
    // 1 or 2; other values are ignored.
    void setState(int state);
    // The holder of a state: the first child for 1, the second for 2.
    NodePtr holder(int state) const;

    void setLoader(Loader loader);
    bool loaded(int state) const { return state == 1 ? loaded1_ : state == 2 && loaded2_; }

    // Shows the current state's holder and hides the other (also after children change).
    void refresh();

protected:
    void onFirstShown() override;

private:
    void loadCurrent();

    int state_ = 1;
    Loader loader_;
    bool loaded1_ = false;
    bool loaded2_ = false;
};
