/*
 * Lets the system edit the search field and only listens. Gaining the focus opens the keyboard and
 * starts a Change listener on the stage, which passes the field's whole text to textChanged;
 * losing the focus ends the use.
 */
#include "views/user/search_row_iOS.h"

#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"

void search_row_iOS::watchField(const std::shared_ptr<TextField>& tf)
{
    const std::weak_ptr<int> alive = alive_;
    // The field stores these listeners, so a strong pointer captured in them would keep the field
    // alive through itself.
    const std::weak_ptr<TextField> weakField = tf;
    tf->addListener(
        FocusEvents::FocusIn,
        [this, alive, weakField](Event&) {
            const std::shared_ptr<TextField> f = weakField.lock();
            // A repeated FocusIn during use must not add a second Change listener, or each edit
            // would be searched twice.
            if (alive.expired() || !f || inUse())
                return;
            f->requestSoftKeyboard();
            gainField();
            if (Stage* s = stage())
                s->addListener(
                    TextEvents::Change,
                    [this, alive, weakField](Event&) {
                        if (const auto changed = weakField.lock(); !alive.expired() && changed)
                            textChanged(changed->text());
                    },
                    hearing_);
        },
        alive_);
    tf->addListener(
        FocusEvents::FocusOut,
        [this, alive](Event&) {
            if (!alive.expired())
                leaveField();
        },
        alive_);
}
