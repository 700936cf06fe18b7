/*
 * Turns raw key presses into edits of the row's own search field. Once the soft keyboard opens for
 * the field, a stage listener passes each key to searchTFupd, which rewrites the text and hands it
 * to textChanged, where the search is decided.
 */
#include "views/user/search_row_Android2.h"

#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"

void search_row_Android2::watchField(const std::shared_ptr<TextField>& tf)
{
    const std::weak_ptr<int> alive = alive_;
    tf->addListener(
        TextEvents::SoftKeyboardActivate,
        [this, alive](Event&) {
            // An activation that arrives while the field is in use stops here; a second KeyDown
            // listener would apply each key twice.
            if (alive.expired() || inUse())
                return;
            gainField();
            if (Stage* s = stage())
                s->addListener(
                    KeyEvents::KeyDown,
                    [this, alive](Event& e) {
                        KeyboardEvent* key = KeyboardEvent::from(e);
                        if (alive.expired() || !key)
                            return;
                        key->preventDefault(); // the row edits the text itself
                        searchTFupd(key->key(), key->text());
                    },
                    hearing_);
        },
        alive_);
    tf->addListener(
        TextEvents::SoftKeyboardDeactivate,
        [this, alive](Event&) {
            if (!alive.expired())
                leaveField();
        },
        alive_);
    // The focus comes last, so an activation it causes finds both listeners in place.
    if (Stage* s = stage())
        s->setFocus(tf);
}

void search_row_Android2::searchTFupd(int key, const QString& text)
{
    const std::shared_ptr<TextField> tf = field();
    if (!tf)
        return;
    QString t = tf->text();
    // The empty branch lets Enter reach textChanged with the text as it stands, so the same search
    // can be sent again.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || text == QLatin1String("\r")) {
        // Enter types nothing.
    } else if (key == Qt::Key_Backspace || text == QLatin1String("\b")) {
        // From "abc" this leaves "ab", which textChanged finds below MinimumLength: the results go
        // and no request is sent.
        if (!t.isEmpty())
            t.chop(1);
    } else if (!text.isEmpty() && text.at(0).isPrint()) {
        t += text;
    } else {
        return; // no character
    }
    tf->setText(t);
    tf->setCaretIndex(int(t.size()));
    textChanged(t);
}
